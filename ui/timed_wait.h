// The timed wait of the information boxes.
#pragma once

// Polls key_waiting at most 65,535 times; a key that ends the wait is read and discarded.
void wait_key_or_timeout();
