// The colormap of the program's windows on an X display.
//
// Qt gives every window a colormap of its own, even on the screen's default
// visual. The display shows such windows right, but screen captures (xwd,
// import) rebuild the screen one colormap at a time and read a window that
// lies over another of the same colormap from the one below, whose covered
// part comes out black: a message box over the main window was a black
// rectangle in every capture. A window on the screen's default visual takes
// the screen's default colormap instead, as plain X clients do.
#ifndef OVX_APP_SCREENCOLORMAP_H
#define OVX_APP_SCREENCOLORMAP_H

class QWindow;

namespace app {

// Gives the native window of a top-level window on the default visual the
// screen's default colormap; does nothing for other visuals, child windows,
// or away from X.
void useScreenColormap(QWindow* window);

}  // namespace app

#endif
