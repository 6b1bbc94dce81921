// Only the voice choice is tested: speaking needs a running speech-dispatcher,
// and whether one answers (or hangs) differs from machine to machine.
#include "platform/QtSpeech.h"

#include <gtest/gtest.h>

namespace {

TEST(QtSpeech, PicksThePlainMandarinVoice) {
    struct Case {
        QStringList offered;
        QString chosen;
    };
    const Case cases[] = {
        {{"Chinese (Cantonese)", "Chinese (Mandarin, latin as English)+Adam", "Chinese (Mandarin, latin as English)",
          "Chinese (Mandarin, latin as Pinyin)"},
         "Chinese (Mandarin, latin as English)"},
        {{"english", "Chinese_(Mandarin)"}, "Chinese_(Mandarin)"},
        {{"Chinese (Mandarin)+Max", "Chinese (Mandarin)+Annie"}, "Chinese (Mandarin)+Max"},
        {{"Chinese (Cantonese)", "Hakka Chinese", "English (America)"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MandarinVoiceName(c.offered), c.chosen) << c.offered.join(", ").toStdString();
}

}  // namespace
