#pragma once

#include <QObject>
#include <QTimer>

namespace ztl {

// The text cursor of every field blinks for a while after the user's last key, click or return
// to the window, then stays lit until the next one. A blinking cursor redraws the window twice a
// second for as long as a field holds the focus (the dialler's does whenever it shows), which
// kept an idle program waking several times a second; a lit cursor draws nothing. Set through
// the application's cursor flash time, which every Qt Quick text field follows, at the one
// place every input event crosses.
class CursorBlink final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBlinkMs = 10000;

    // Watches the application's events; once per program, after the application object exists.
    // Tests shorten the time.
    static CursorBlink* install(int blinkMs = kBlinkMs);

    // The cursor stays lit; nothing runs until the next input.
    bool resting() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CursorBlink(int blinkMs, QObject* parent);

    void wake();
    void rest();

    QTimer m_restTimer;
    // The platform's flash time, given back on input.
    int m_flashTime;
};

} // namespace ztl
