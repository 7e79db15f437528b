// The coordinates palette: the coordinates of the selected point or vector in
// three fields that take formulas without variables; "commit" moves the
// selected object to them, "new" creates a free point there when nothing is
// selected. It follows the edited object while it is dragged.
#ifndef DEQT_COORDINATES_PALETTE_H
#define DEQT_COORDINATES_PALETTE_H

#include <ovxde/DEObject.h>

#include <QString>
#include <QWidget>

#include <array>

class QFrame;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace deqt {

class CoordinatesPaletteUI : public QWidget {
    Q_OBJECT
public:
    CoordinatesPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QGridLayout* CoordinatesPaletteUILayout;
    QLineEdit* coordinatesEditX;
    QLineEdit* coordinatesEditY;
    QLineEdit* coordinatesEditZ;
    QFrame* vline;
    QPushButton* coordinatesButtonCommit;
    QPushButton* coordinatesButtonNew;

protected slots:
    virtual void languageChange();
};

class CoordinatesPalette : public CoordinatesPaletteUI {
    Q_OBJECT
public:
    explicit CoordinatesPalette(QWidget* parent = nullptr, const char* name = nullptr,
                                Qt::WindowFlags flags = Qt::WindowFlags());
    ~CoordinatesPalette() override;

    void setTarget(sDEObject* object);
    void refresh();
    // The three fields read and accepted by the active document; the values
    // (zeros when invalid) go to xyz when asked. A field that still holds the
    // text it was shown with gives back the value shown, not the rounded
    // value of its text; an edited field is evaluated as a formula.
    bool readCoordinates(double* xyz = nullptr);
    // Shows three values, or clears and disables the fields (null).
    void showCoordinates(const double* xyz);
    // Sends the fields to the active document: mode 0 moves the selected
    // object, 1 creates a free point.
    void sendCoordinates(int mode);

protected slots:
    void buttonCommitPressed();
    void buttonNewPressed();
    void editTextChanged(const QString& text);
    void languageChange() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new language relabels the palette and its dock at once.
    void changeEvent(QEvent* event) override;

private:
    // What a field was last shown with: its text and the value behind it.
    struct ShownValue {
        QString text;
        double value = 0;
    };

    QLineEdit* edit(int i) const;
    void clearEdits();

    sDEObject* object_ = nullptr;
    std::array<ShownValue, 3> shown_;
};

// The text a coordinate field shows for value: two decimals, trailing zeros
// (and a separator left alone) removed unless in exponent form.
QString coordinateText(double value, DEWChar separator);

int coordinates_palette_proc(sDEObject* object, int message, void* argument);
bool register_coordinates_palette();

}  // namespace deqt

#endif
