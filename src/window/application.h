#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace quilbrix {

// Runs `handler` and hands any error it raises to the error display: the
// command stops where the error arose, its message is shown, and the window
// takes the next event. Every handler of the window is bound through it, so
// that no error ever unwinds through Qt's own frames.
void runReportingErrors(const std::function<void()>& handler);

// `handler` wrapped for a signal whose arguments it takes (Arguments), its
// errors going to runReportingErrors.
template <class... Arguments, class Handler>
std::function<void(Arguments...)> reportingErrors(Handler handler)
{
    return [handler](Arguments... arguments) { runReportingErrors([&] { handler(arguments...); }); };
}

// The program's application object: Qt's own texts in French, and a last
// safety net in notify() for an error raised by an event handler that was
// not bound through reportingErrors, shown by the same error display.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The error display: one modal box with the message (a full stop added as
// withFullStop says), a stop icon, one OK button and the application's
// title.
void showError(const QString& message);

// `message` with a full stop added when its last character has a code above
// that of '.' (0x2E); an empty message stays empty.
QString withFullStop(const QString& message);

// The title a program file name gives: the name up to its first dot, with
// every letter after the first in lower case ("QUILBRIX.EXE" gives
// "Quilbrix", "quilbrix" stays "quilbrix").
QString titleFromProgramFile(const QString& fileName);

// The application's title, from the running program's file name.
QString applicationTitle();

} // namespace quilbrix
