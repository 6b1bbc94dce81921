// What one test changes for the whole process is back when its guard goes.
#include "ProcessSettingsGuard.h"

#include <gtest/gtest.h>

namespace {

// A sound service whose only use is its address: it differs from the installed one, so the test
// can see the pointer swapped and put back.
class NoSound : public ISound {
    void Play(const QString&) override {}
};

TEST(ProcessSettingsGuard, PutsBackSettingsLocaleServicesAndEnvironment) {
    const int lockdays = UGlobalvar::lockdays;
    const QString signature = UGlobalvar::youtusignature;
    const QLocale locale;
    ISound* const sound = CurrentDeskServices().sound;
    NoSound silent;
    // One variable is absent and one present before the guard is made, so its end has to remove
    // the first and rewrite the second.
    qunsetenv("QUORVEL_GUARD_ADDED");
    qputenv("QUORVEL_GUARD_CHANGED", "before");
    {
        ProcessSettingsGuard guard;
        UGlobalvar::lockdays = lockdays + 7;
        UGlobalvar::youtusignature = signature + "x";
        // The new locale must differ from the current one or the later check would prove nothing,
        // hence Czech where Greek is already the default.
        QLocale::setDefault(QLocale(locale.language() == QLocale::Greek ? QLocale::Czech : QLocale::Greek));
        CurrentDeskServices().sound = &silent;
        qputenv("QUORVEL_GUARD_ADDED", "1");
        qputenv("QUORVEL_GUARD_CHANGED", "after");
    }
    EXPECT_EQ(UGlobalvar::lockdays, lockdays);
    EXPECT_EQ(UGlobalvar::youtusignature, signature);
    EXPECT_EQ(QLocale().language(), locale.language());
    EXPECT_EQ(CurrentDeskServices().sound, sound);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QUORVEL_GUARD_ADDED"));
    EXPECT_EQ(qgetenv("QUORVEL_GUARD_CHANGED"), "before");
    // This variable was set before the guard existed, so the guard keeps it and the test removes
    // it itself.
    qunsetenv("QUORVEL_GUARD_CHANGED");
}

}  // namespace
