/*
 * Keeps one capture stream, opened by the first byte and shared by the functions here; a status
 * query can close it, and the next byte then opens it again.
 */
#include "platform/sdl/printer_port.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sdl/sdl_printer.h"
#include "platform/services.h"

namespace {

FILE* capture = nullptr;

}  // namespace

void printer_port_send(uint8_t byte, int64_t now_ms) {
  paper_printer_feed(byte, now_ms);
  // Append mode keeps what an existing file holds; a failed open is tried again at the next byte.
  if (capture == nullptr) capture = std::fopen(kPrinterCapture, "ab");
  if (capture == nullptr) return;
  std::fputc(byte, capture);
  if (byte == '\n' || byte == '\f') std::fflush(capture);
}

uint8_t printer_port_status() {
  constexpr uint8_t kReady = 0x90;  // selected, not busy
  if (capture != nullptr) {
    struct stat open_file, named_file;
    if (std::ferror(capture) || fstat(fileno(capture), &open_file) != 0 ||
        stat(kPrinterCapture, &named_file) != 0 || open_file.st_ino != named_file.st_ino ||
        open_file.st_dev != named_file.st_dev) {
      // Read before the close, which ends the stream and its error flag with it.
      const bool failed = std::ferror(capture) != 0;
      printer_port_close();
      if (failed) return kPrinterIoError;
    }
  }
  if (access(kPrinterCapture, F_OK) == 0) {
    return access(kPrinterCapture, W_OK) == 0 ? kReady : kPrinterIoError;
  }
  // With no file there yet, creating one takes write and search permission on the directory.
  return access(".", W_OK | X_OK) == 0 ? kReady : kPrinterIoError;
}

void printer_port_flush() {
  if (capture != nullptr) std::fflush(capture);
}

void printer_port_close() {
  if (capture != nullptr) std::fclose(capture);
  capture = nullptr;
}
