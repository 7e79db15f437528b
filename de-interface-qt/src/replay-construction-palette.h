// The construction replay palette: enters and quits the replay of the active
// document, moves between its steps, lets it cycle, and cuts the figure
// after the step shown.
#ifndef DEQT_REPLAY_CONSTRUCTION_PALETTE_H
#define DEQT_REPLAY_CONSTRUCTION_PALETTE_H

#include <ovxde/DEObject.h>

#include <QWidget>

// Declares the palette in two layers: a form that owns the controls and their texts, and a
// subclass that connects them to the active document. Binding an object with setTarget() leads to
// refresh(), which reads the document's state and decides which slots are connected.
class QGridLayout;
class QPushButton;
class QSlider;

namespace deqt {

// The controls are created as children of the form, so Qt deletes them with it.
class ReplayConstructionPaletteUI : public QWidget {
    Q_OBJECT
public:
    ReplayConstructionPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QGridLayout* ReplayConstructionPaletteUILayout;
    QPushButton* pushButtonReplayConstruction_EnterMode;
    QPushButton* pushButtonReplayConstruction_QuitMode;
    QPushButton* pushButtonReplayConstruction_First;
    QPushButton* pushButtonReplayConstruction_Previous;
    QPushButton* pushButtonReplayConstruction_Next;
    QPushButton* pushButtonReplayConstruction_Last;
    QPushButton* pushButtonReplayConstruction_Start;
    QPushButton* pushButtonReplayConstruction_Stop;
    QSlider* sliderReplayConstruction_MoveTo;
    QPushButton* pushButtonReplayConstruction_Truncate;

protected slots:
    // Virtual so that a language change also renews the dock title and the control states in the
    // subclass.
    virtual void languageChange();
};

class ReplayConstructionPalette : public ReplayConstructionPaletteUI {
    Q_OBJECT
public:
    explicit ReplayConstructionPalette(QWidget* parent = nullptr, const char* name = nullptr,
                                       Qt::WindowFlags flags = Qt::WindowFlags());

    void setTarget(sDEObject* object);
    // Can be called repeatedly: it drops the old connections before making new ones.
    void refresh();
    // Asks the active document to end its replay.
    void quitReplay();

protected slots:
    void buttonEnterModePressed();
    void buttonQuitModePressed();
    void buttonTruncate();
    void buttonFirstPressed();
    void buttonPreviousPressed();
    void buttonNextPressed();
    void buttonLastPressed();
    void buttonStartPressed();
    void buttonStopPressed();
    void sliderMoveToChanged();
    void languageChange() override;

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void disconnectControls();
    // The index matters for the slider's move; the other actions leave it at 0.
    void sendAction(int action, int index = 0);

    // Used to find the active document anew for each request; the palette never deletes it.
    sDEObject* object_ = nullptr;
};

int replay_construction_palette_proc(sDEObject* object, int message, void* argument);
bool register_replay_construction_palette();

}  // namespace deqt

#endif
