/*
 * Asks the X server for a window's visual, colormap and root, and switches the window to the
 * screen's default colormap when its visual matches. If the connection, a reply or the screen is
 * missing, the window keeps the colormap it has.
 */
#include "ScreenColormap.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace app {
namespace {

// xcb hands out replies from malloc, so they are released with free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

const xcb_screen_t* screenOfRoot(xcb_connection_t* connection, xcb_window_t root) {
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    return nullptr;
}

}  // namespace

void useScreenColormap(QWindow* window) {
    if (window == nullptr || window->parent() != nullptr) return;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, id);
    // Both requests go out before either reply is awaited, which saves a round trip to the server.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, id);
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryAsked, nullptr));
    if (!attributes || !geometry) return;
    const xcb_screen_t* screen = screenOfRoot(connection, geometry->root);
    // A colormap belongs to one visual; setting it on a window of another would be a BadMatch
    // error.
    if (screen == nullptr || attributes->visual != screen->root_visual ||
        attributes->colormap == screen->default_colormap)
        return;
    const uint32_t colormap = screen->default_colormap;
    xcb_change_window_attributes(connection, id, XCB_CW_COLORMAP, &colormap);
    xcb_flush(connection);
}

}  // namespace app
