/*
 * Sends X server queries and property writes over the xcb connection Qt already holds, found
 * through Qt's X11 native interface. With no such connection or a zero window ID, each public
 * method returns without doing anything. prepareManagedPanel sets the window type, appends each
 * skip state only when it is missing, then flushes. viewableFrame sends the attribute and geometry
 * requests before waiting on either reply, then turns the window's origin into root coordinates.
 * Every reply is freed by a Reply owner.
 */
#include "platform/desktop/X11WindowPlacement.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

// X11 last.
#include <xcb/xcb.h>

namespace zq::platform {

namespace {

// Owns a reply that xcb allocated with malloc and frees it with std::free; a null reply is held as
// empty.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* qtConnection() {
  // Null when there is no application object or Qt is not running on its X11 platform.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // only_if_exists is 0, so the server creates the atom when needed; the call blocks for one round
  // trip, and a failed reply gives XCB_ATOM_NONE.
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : XCB_ATOM_NONE;
}

bool hasAtom(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t value) {
  // The length is counted in 32-bit units, so at most the first 64 atoms of the property are
  // fetched and checked.
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64);
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  // Atom lists use format 32; a property that is not set comes back with format 0 and counts as
  // not holding the value.
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes, so 12 bytes are 3 atoms.
  const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == value) return true;
  }
  return false;
}

}  // namespace

void X11WindowPlacement::prepareManagedPanel(WId id) {
  xcb_connection_t* connection = qtConnection();
  if (!connection || !id) return;
  const auto window = xcb_window_t(id);
  const xcb_atom_t utility = atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY");
  // Replace mode leaves the utility type as the only entry.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                      32, 1, &utility);
  // Qt keeps states it finds on an unmapped window and adds its own (kept above) when it maps it.
  const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t value = atom(connection, name);
    // Checking first means running this again on the same window does not list a state twice.
    if (!hasAtom(connection, window, state, value)) {
      xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1, &value);
    }
  }
  // Requests sit in xcb's buffer until flushed; flushing here sends them ahead of Qt's later map
  // request.
  xcb_flush(connection);
}

std::optional<QRect> X11WindowPlacement::viewableFrame(WId id) {
  xcb_connection_t* connection = qtConnection();
  if (!connection || !id) return std::nullopt;
  const auto window = xcb_window_t(id);
  const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection, window);
  const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, attributesCookie, nullptr), &std::free);
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr), &std::free);
  // A window that is unmapped, or mapped under an unmapped ancestor, has no frame to report.
  if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  // Geometry x and y are relative to the parent, which may be a window manager frame, so the
  // window's own (0,0) is translated instead: at 5,30 inside a frame at 100,200 it becomes
  // 105,230.
  const xcb_translate_coordinates_cookie_t cookie = xcb_translate_coordinates(connection, window, geometry->root, 0, 0);
  Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(connection, cookie, nullptr),
                                                  &std::free);
  if (!origin) return std::nullopt;
  return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

}  // namespace zq::platform
