// The program itself: start-up, the main loop and shutdown. Both executables call it.
#pragma once

// Runs the dictionary; returns the exit code (0 after the exit confirmation).
int run_program();
