// What every palette class of the module shares: its data part, its creation
// into a hidden dock on the right of the main window (or a hidden tool window
// when there is no main window), its destruction, its binding when it gets an
// owner and its refreshes. A palette class describes itself in a PaletteClass
// and hands every message to paletteProc.
#ifndef DEQT_PALETTE_WINDOW_H
#define DEQT_PALETTE_WINDOW_H

#include <ovxinterfaceqt/DEWindows.h>

#include <Qt>

class QWidget;

namespace deqt {

// The data part of a palette class: the palette widget and what holds it,
// the dock, or the palette itself when it is a window of its own.
struct PaletteRep {
    QWidget* palette;
    QWidget* container;
};

// The window flags of a palette that is a window of its own: a tool window
// with a title and a system menu.
constexpr Qt::WindowFlags kPaletteToolFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

struct PaletteClass {
    const DEWChar* source;  // the failure reports' source
    int classId;
    const char* dockName;
    const char* widgetName;    // the palette's name inside the dock (null: none)
    const char* topLevelName;  // the palette's name as a window of its own
    const char16_t* boundCheck;  // the precondition text of a missing palette
    // Builds the palette widget under parent (null: a window of its own).
    QWidget* (*make)(QWidget* parent, const char* name, Qt::WindowFlags flags);
    // notify_owner_changed with an owner: binds the palette to its object.
    void (*bind)(QWidget* palette, sDEObject* object, sDEObject* owner);
    // refresh_window: reloads the palette; its answer, or -2 to answer with the
    // base procedure's.
    int (*refresh)(QWidget* palette, sDEObject* object);
    // Whether show_window reloads the palette first.
    bool refreshBeforeShow;
};

// The class procedure of a palette class.
int paletteProc(const PaletteClass& c, DEMessageProc baseProc, sDEObject* object, int message, void* argument);
// Registers a palette class on base window with the data part above; the base
// procedure is kept in baseProc.
bool registerPalette(int classId, DEMessageProc proc, DEMessageProc* baseProc, const DEWChar* source);

// The palette widget of an object of a palette class, or null.
QWidget* paletteOf(sDEObject* object, int classId);
// The active document of the application owning the object, or null; its
// active page and view, or null.
sDEObject* activeDocumentOf(sDEObject* object);
sDEObject* activeViewOf(sDEObject* document);
sDEObject* activePageOf(sDEObject* document);

}  // namespace deqt

#endif
