// The console window.
#include "console-window.h"

#include <ovxinterfaceqt/DEWindows.h>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "ModuleIds.h"
#include "window.h"

namespace deqt {

namespace {

// Collects engine diagnostics into coloured paragraphs. A marker opens a line and sets its colour
// and prefix, writes add to mPendingLine, and the next marker passes the line to endLine, so text
// becomes visible once its line is closed. Engine messages arrive through console_window_proc,
// which creates the window on DE_ID_NOTIFY_CREATION and deletes it after DE_ID_NOTIFY_DESTRUCTION.
// The window asks to be the engine console when DE_ID_ATTACH_CONSOLE_WINDOW arrives, not when it
// is created.
const DEWChar* const kSource = u"console-window";

struct Rep {
    ConsoleWindow* window;
};

}  // namespace

ConsoleWindow::ConsoleWindow(sDEObject* object) : QTextEdit(nullptr), mObject(object) {
    mConsole.marker = consoleMarker;
    mConsole.write = consoleWrite;
    mConsole.user = this;
    setReadOnly(true);
    setWindowTitle(QStringLiteral("OVX Console"));
    show();
}

ConsoleWindow::~ConsoleWindow() {
    detach();
}

// The engine keeps the address of the console record: a window that goes
// away while it is the engine console hands the console back first.
void ConsoleWindow::detach() {
    DEConsole current{};
    // Both user and marker have to match, so a console installed by someone else, even by another
    // ConsoleWindow, stays in place.
    if (DEGetConsole(&current) >= 0 && current.user == this && current.marker == consoleMarker) {
        DESetConsole(nullptr);
    }
}

void ConsoleWindow::endLine() {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // A new document already holds one empty block, whose length of 1 is just its separator; the
    // first line goes there, so no blank paragraph heads the text. The ovxUsed property keeps a
    // first line that was itself empty from being taken for an unused block.
    bool first = document()->blockCount() == 1 && document()->firstBlock().length() <= 1 &&
                 document()->property("ovxUsed").isNull();
    if (!first) cursor.insertBlock();
    document()->setProperty("ovxUsed", true);
    QTextCharFormat format;
    format.setForeground(mColor);
    cursor.insertText(mPendingLine, format);
    if (QScrollBar* bar = verticalScrollBar()) bar->setValue(bar->maximum());
    mMarkerState = 0;
    mPendingLine.clear();
}

void ConsoleWindow::consoleMarker(void* user, int code) {
    auto* window = static_cast<ConsoleWindow*>(user);
    if (!window) return;
    // Code 4 closes the line in the default branch below; closing it here as well would add a
    // second, empty paragraph.
    if (code != 4 && window->mMarkerState != 0) window->endLine();
    switch (code) {
        case 1:
            window->mMarkerState = 1;
            window->mColor = QColor(0, 0, 128);
            break;
        case 2:
            window->mMarkerState = 2;
            window->mColor = QColor(200, 128, 0);
            window->mPendingLine = QStringLiteral("WARNING: ");
            break;
        case 3:
            window->mMarkerState = 3;
            window->mColor = QColor(250, 0, 0);
            window->mPendingLine = QStringLiteral("ERROR: ");
            break;
        default:
            window->endLine();
            break;
    }
}

void ConsoleWindow::consoleWrite(void* user, const DEWChar* text, int length) {
    auto* window = static_cast<ConsoleWindow*>(user);
    if (!window || !text || length <= 0) return;
    window->mPendingLine += QString::fromUtf16(text, length);
}

int ConsoleWindow::processMessage(int message, void* argument) {
    switch (message) {
        case DE_ID_ATTACH_CONSOLE_WINDOW:
            return DESetConsole(&mConsole);
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA: {
            auto* result = static_cast<DEChildWindowCreationData*>(argument);
            if (DEQT_FAILS(kSource, result != 0)) return -1;
            result->window = this;
            return 0;
        }
        case DE_ID_SET_WINDOW_TITLE: {
            auto* title = static_cast<const DEWChar*>(argument);
            if (DEQT_FAILS(kSource, title != 0)) return -1;
            setWindowTitle(QString::fromUtf16(title));
            return 0;
        }
        case DE_ID_NOTIFY_CREATION:
            // The pointer becomes a QWidget* before it travels as void*, because its type cannot
            // be recovered on the other side.
            return window_proc(mObject, message, static_cast<QWidget*>(this));
        case DE_ID_NOTIFY_DESTRUCTION:
            detach();
            return window_proc(mObject, message, argument);
        default:
            return window_proc(mObject, message, argument);
    }
}

int console_window_proc(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_CONSOLE_WINDOW));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    if (message == DE_ID_NOTIFY_CREATION) rep->window = new ConsoleWindow(object);
    ConsoleWindow* cw = rep->window;
    if (DEQT_FAILS(kSource, cw != 0)) return -1;
    int result = cw->processMessage(message, argument);
    // The window is deleted after its own processMessage has returned, and both records drop their
    // pointer first, so neither keeps the address of a deleted window.
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        rep->window = nullptr;
        if (auto* base = static_cast<WindowRep*>(DEGetRep(object, DE_ID_WINDOW))) base->w = nullptr;
        delete cw;
    }
    return result;
}

bool register_console_window() {
    // The window class has to be registered before this one: without its message procedure the
    // registration is given up.
    DEMessageProc baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_CONSOLE_WINDOW, DE_ID_WINDOW, sizeof(Rep), console_window_proc) > 0;
}

}  // namespace deqt
