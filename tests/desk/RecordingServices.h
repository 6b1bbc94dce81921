#pragma once
// Desk services that only remember what they were asked, in order, for tests
// of anything that sounds, speaks or prints.
//
//   RecordingServices services;   // installed into CurrentDeskServices() until it goes
//   ... run the desk ...
//   services.sound.played         // full file names handed to Play
//   services.speech.spoken        // texts handed to Speak
//   services.ticket.printed       // one Ticket per Print: layout file, printer
//                                 // position and the values the callback gave
//   services.ticket.error = "x";  // makes the next Print calls fail with "x"
//
// The ticket fake asks the callback for each of the eight ticket variables,
// as a layout using all of them would.
#include "platform/DeskServices.h"

#include <QList>
#include <QMap>
#include <QStringList>

class RecordingSound : public ISound {
public:
    void Play(const QString& fileName) override { played << fileName; }
    QStringList played;
};

class RecordingSpeech : public ISpeech {
public:
    void Speak(const QString& text) override { spoken << text; }
    QStringList spoken;
};

class RecordingTicketPrinter : public ITicketPrinter {
public:
    struct Ticket {
        QString layoutFile;
        int printerPosition = 0;
        QMap<QString, QVariant> values;  // variable name -> the callback's answer
    };

    inline static const QStringList Variables = {"EmpNo",  "Name",  "SignTime", "MeetingId",
                                                 "Number", "Point", "Num",      "Days"};

    QString Print(const QString& layoutFile, int printerPosition,
                  const std::function<QVariant(const QString&)>& value) override {
        Ticket ticket{layoutFile, printerPosition, {}};
        for (const QString& name : Variables) ticket.values.insert(name, value(name));
        printed << ticket;
        return error;
    }

    QList<Ticket> printed;
    QString error;
};

class RecordingServices {
public:
    RecordingServices() : saved_(CurrentDeskServices()) { CurrentDeskServices() = {&sound, &speech, &ticket}; }
    ~RecordingServices() { CurrentDeskServices() = saved_; }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    RecordingSound sound;
    RecordingSpeech speech;
    RecordingTicketPrinter ticket;

private:
    DeskServices saved_;
};
