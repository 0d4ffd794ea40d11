#pragma once

// Include after <atspi/atspi.h> (GLib before any Qt header).

namespace zq::ax {

// Releases a GError left by a libatspi call and answers whether there was one.
inline bool failed(GError*& error) {
  if (!error) return false;
  g_error_free(error);
  error = nullptr;
  return true;
}

}  // namespace zq::ax
