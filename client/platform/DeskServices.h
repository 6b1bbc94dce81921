#pragma once
// What the sign-in desk needs of the machine: sounds, speech and a ticket
// printer. The desk uses whatever is installed here; the program installs the
// real services at start, tests install recording ones.
#include <QString>
#include <QVariant>
#include <functional>

class ISound {
public:
    virtual ~ISound() = default;
    // Starts playing the file and returns at once; a missing file stays silent.
    virtual void Play(const QString& fileName) = 0;
};

class ISpeech {
public:
    virtual ~ISpeech() = default;
    // Starts speaking and returns at once; every failure is swallowed.
    virtual void Speak(const QString& text) = 0;
};

class ITicketPrinter {
public:
    virtual ~ITicketPrinter() = default;
    // Loads the layout anew and prints one ticket without a dialog on the printer
    // at printerPosition of the installed printers, asking value(name) for each
    // variable the layout uses. Empty on success, otherwise what went wrong.
    virtual QString Print(const QString& layoutFile, int printerPosition,
                          const std::function<QVariant(const QString&)>& value) = 0;
};

struct DeskServices {
    ISound* sound = nullptr;
    ISpeech* speech = nullptr;
    ITicketPrinter* ticket = nullptr;
};

// The services in use; the program sets the real ones at start.
DeskServices& CurrentDeskServices();
