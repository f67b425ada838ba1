// Keeps the user's input from every window but a progress notice while long
// work runs beside the window: the window paints and answers the window
// system meanwhile, but nothing edits, saves or closes what the work uses.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class InputHold : public QObject {
public:
    InputHold();
    ~InputHold() override;
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
    // Input to allowed (the progress notice) and its children goes through.
    void Allow(QWidget* allowed) { m_allowed = allowed; }
    // While paused (as often as asked), all input goes through: a message
    // of the work's is answered.
    void Pause(bool paused) { m_paused += paused ? 1 : -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_allowed;
    int m_paused = 0;
};
