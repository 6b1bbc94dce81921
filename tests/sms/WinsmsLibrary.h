#pragma once
// libwinsms loaded by name at run time, as the desk loads it, and the gateway it
// talks to named by a winsms.ini of the test's own (ReferenceSmsGateway.h).
#include "common/Gbk.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quorvel::testing {

class WinsmsLibrary {
public:
    WinsmsLibrary() : handle_(::dlopen("libwinsms.so", RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) {
            ADD_FAILURE() << "libwinsms.so not loaded: " << ::dlerror();
            return;
        }
        sendsms_ = reinterpret_cast<SendsmsCall>(::dlsym(handle_, "Sendsms"));
        remoney_ = reinterpret_cast<RemoneyCall>(::dlsym(handle_, "Remoney"));
        EXPECT_TRUE(sendsms_ && remoney_) << "Sendsms or Remoney missing";
    }
    ~WinsmsLibrary() {
        if (handle_) ::dlclose(handle_);
        ::unsetenv("WINSMS_CONFIG");
    }
    WinsmsLibrary(const WinsmsLibrary&) = delete;
    WinsmsLibrary& operator=(const WinsmsLibrary&) = delete;

    // Arguments and reply in UTF-8 here, GBK across the library's boundary as the desk passes them.
    std::string sendsms(const std::string& account, const std::string& password, const std::string& mobiles,
                        const std::string& message, const std::string& sendTime = {}) const {
        if (!sendsms_) return "(no library)";
        const std::string a = utf8ToGbk(account), p = utf8ToGbk(password), n = utf8ToGbk(mobiles),
                          m = utf8ToGbk(message), t = utf8ToGbk(sendTime);
        return gbkToUtf8(sendsms_(a.c_str(), p.c_str(), n.c_str(), m.c_str(), "", t.c_str())).value_or("(not GBK)");
    }
    std::string remoney(const std::string& account, const std::string& password) const {
        if (!remoney_) return "(no library)";
        const std::string a = utf8ToGbk(account), p = utf8ToGbk(password);
        return gbkToUtf8(remoney_(a.c_str(), p.c_str())).value_or("(not GBK)");
    }

private:
    using SendsmsCall = const char* (*)(const char*, const char*, const char*, const char*, const char*, const char*);
    using RemoneyCall = const char* (*)(const char*, const char*);

    void* handle_;
    SendsmsCall sendsms_ = nullptr;
    RemoneyCall remoney_ = nullptr;
};

}  // namespace quorvel::testing
