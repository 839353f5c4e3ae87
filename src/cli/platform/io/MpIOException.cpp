/*
 * Builds the two common file-failure exceptions: each turns an errno value into a runtime_error
 * cause holding strerror's text, and keeps the number on the MpIOException for systemError().
 */
#include "cli/platform/io/MpIOException.hpp"

#include <cstring>
#include <exception>
#include <stdexcept>

namespace cli::platform::io {
namespace {

std::exception_ptr reasonOf(int error) { return std::make_exception_ptr(std::runtime_error(std::strerror(error))); }

} // namespace

void throwCannotOpen(const std::string &path, int error) {
  throw MpIOException(LineText("Cannot open file ") + path + ".", reasonOf(error), error);
}

void throwWriteFailed(const std::string &path, int error) {
  throw MpIOException(LineText("Exception occurred while writing file ") + path + ".", reasonOf(error), error);
}

} // namespace cli::platform::io
