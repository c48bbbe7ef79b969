#pragma once
// Watches the X display from the outside, as a user's eye would: when the next program's main
// window is shown (mapped) and when it is first drawn into (the X server's Damage extension tells
// of the first pixels the program puts there), and what a part of it shows. Nothing inside the
// program is asked, so the same watch times any program, ours and a peer alike. One program at a
// time.
#include <poll.h>
#include <sys/types.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

class WindowWatch {
 public:
  using Clock = std::chrono::steady_clock;

  struct Seen {
    double shownSeconds = -1;    // from the start given to the window mapped
    double paintedSeconds = -1;  // to its first pixels drawn
    xcb_window_t window = 0;
    int x = 0, y = 0;  // its place on the screen
  };

  WindowWatch() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect) {
    if (xcb_connection_has_error(connection_.get())) return;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_.get(), &xcb_damage_id);
    if (!damage || !damage->present) return;
    damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(connection_.get(), xcb_damage_query_version(connection_.get(), 1, 1), nullptr));
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    const char pidName[] = "_NET_WM_PID";
    if (xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_.get(), xcb_intern_atom(connection_.get(), 0, sizeof pidName - 1, pidName), nullptr)) {
      pidAtom_ = atom->atom;
      free(atom);
    }
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_.get(), root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_.get());
    ready_ = true;
  }

  bool Ready() const { return ready_; }

  // Waits for the next top-level window to be mapped and drawn into; times from start.
  Seen WaitForFirstPaint(Clock::time_point start, std::chrono::seconds patience) {
    return WaitForWindow(start, patience, true);
  }
  // Waits for the next top-level window of the program pid to be mapped, not for its first paint:
  // on a loaded machine a window may be drawn before the watch of it begins, and that paint is
  // then never seen. The windows a program that ended made last are passed over.
  Seen WaitForShown(Clock::time_point start, std::chrono::seconds patience, pid_t pid) {
    return WaitForWindow(start, patience, false, pid);
  }

  // What the screen shows in a part of the window (x, y relative to it), as the X server holds it.
  std::vector<uint8_t> Pixels(xcb_window_t window, int x, int y, int width, int height) {
    xcb_connection_t* c = connection_.get();
    std::vector<uint8_t> pixels;
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                                      static_cast<uint16_t>(height), ~0u);
    if (xcb_get_image_reply_t* image = xcb_get_image_reply(c, cookie, nullptr)) {
      const uint8_t* data = xcb_get_image_data(image);
      pixels.assign(data, data + xcb_get_image_data_length(image));
      free(image);
    }
    return pixels;
  }

  // Seconds until the part of the window shows something other than before, or -1 when it does
  // not within patience.
  double SecondsUntilChanged(xcb_window_t window, int x, int y, int width, int height,
                             const std::vector<uint8_t>& before, std::chrono::seconds patience) {
    const auto start = Clock::now();
    while (Clock::now() - start < patience) {
      if (Pixels(window, x, y, width, height) != before)
        return std::chrono::duration<double>(Clock::now() - start).count();
      poll(nullptr, 0, 2);
    }
    return -1;
  }

 private:
  // The process the window says it belongs to (Qt's windows say it), or 0.
  pid_t WindowPid(xcb_window_t window) {
    pid_t pid = 0;
    const auto cookie = xcb_get_property(connection_.get(), 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_.get(), cookie, nullptr)) {
      if (xcb_get_property_value_length(reply) == 4) pid = *static_cast<const pid_t*>(xcb_get_property_value(reply));
      free(reply);
    }
    return pid;
  }

  // pid 0: a window of any program.
  Seen WaitForWindow(Clock::time_point start, std::chrono::seconds patience, bool untilPainted, pid_t pid = 0) {
    Seen seen;
    std::map<xcb_window_t, xcb_damage_damage_t> watched;
    const auto deadline = Clock::now() + patience;
    xcb_connection_t* c = connection_.get();
    while ((untilPainted ? seen.paintedSeconds < 0 : !seen.window) && Clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(c);
      if (!event) {
        pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&descriptor, 1, 50);
        if (xcb_connection_has_error(c)) break;
        continue;
      }
      const auto now = Clock::now();
      const uint8_t type = event->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
        // Watched from its creation, so that no drawing after the map can come before the watch.
        if (!created->override_redirect) {
          const xcb_damage_damage_t damage = xcb_generate_id(c);
          xcb_damage_create(c, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
          watched[created->window] = damage;
          xcb_flush(c);
        }
      } else if (type == XCB_MAP_NOTIFY) {
        const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (!seen.window && watched.count(mapped->window) && (!pid || WindowPid(mapped->window) == pid)) {
          seen.window = mapped->window;
          seen.shownSeconds = std::chrono::duration<double>(now - start).count();
        }
      } else if (type == damageEvent_) {
        const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        if (seen.window && damaged->drawable == seen.window) {
          seen.paintedSeconds = std::chrono::duration<double>(now - start).count();
        } else if (const auto found = watched.find(damaged->drawable); found != watched.end()) {
          xcb_damage_subtract(c, found->second, XCB_NONE, XCB_NONE);  // drawn before its map: watch on
          xcb_flush(c);
        }
      }
      free(event);
    }
    for (const auto& [window, damage] : watched) xcb_damage_destroy(c, damage);
    if (seen.window) {
      if (xcb_get_geometry_reply_t* geometry =
              xcb_get_geometry_reply(c, xcb_get_geometry(c, seen.window), nullptr)) {
        seen.x = geometry->x;
        seen.y = geometry->y;
        free(geometry);
      }
    }
    xcb_flush(c);
    return seen;
  }

  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  uint8_t damageEvent_ = 0;
  bool ready_ = false;
};
