#pragma once
// A CUPS scheduler of the test's own: cupsd on a socket in a temporary folder, with
// PDF printers (the cups-pdf driver) added through lpadmin. Programs and libcups
// reach it through CUPS_SERVER, so the machine's own printers are never touched.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class PrivateCups {
public:
    ~PrivateCups() {
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            cupsd_.waitForFinished(10000);
        }
    }

    QString socketPath() const { return dir_.filePath("cups.sock"); }

    // Starts the scheduler and waits until it listens; empty, or what went wrong.
    QString Start() {
        for (const char* sub : {"spool", "cache", "state"}) QDir(dir_.path()).mkpath(sub);
        Write("cupsd.conf", "Listen " + socketPath() +
                                "\nLogLevel info\nBrowsing Off\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
        const QString root = dir_.path();
        Write("cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                                     "/cache\nStateDir " + root + "/state\nTempDir " + root +
                                     "/spool\nPrintcap " + root + "/printcap\nErrorLog stderr\n"
                                     "AccessLog " + root + "/access_log\nPageLog " + root + "/page_log\n"
                                     "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSandboxing Relaxed\n");
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start("/usr/sbin/cupsd", {"-f", "-c", dir_.filePath("cupsd.conf"), "-s", dir_.filePath("cups-files.conf")});
        if (!cupsd_.waitForStarted()) return "cupsd does not start (is the cups package installed?): " + cupsd_.errorString();
        // It logs the line once its socket listens; connections wait in its queue from then on.
        QString log;
        while (!log.contains("Listening to " + socketPath())) {
            if (!cupsd_.waitForReadyRead(30000)) return "cupsd never listened:\n" + log;
            log += QString::fromUtf8(cupsd_.readAll());
        }
        return {};
    }

    // Adds an enabled PDF printer; empty, or lpadmin's complaint.
    QString AddPdfPrinter(const QString& name) {
        QProcess lpadmin;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUPS_SERVER", socketPath());
        lpadmin.setProcessEnvironment(environment);
        lpadmin.start("/usr/sbin/lpadmin",
                      {"-p", name, "-E", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"});
        if (!lpadmin.waitForFinished(30000) || lpadmin.exitCode() != 0)
            return "lpadmin failed (is printer-driver-cups-pdf installed?): " + lpadmin.errorString() +
                   QString::fromUtf8(lpadmin.readAllStandardError());
        return {};
    }

private:
    void Write(const QString& name, const QString& text) {
        QFile file(dir_.filePath(name));
        if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
    }

    QTemporaryDir dir_;
    QProcess cupsd_;
};
