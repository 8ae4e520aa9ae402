#pragma once

#include <sys/types.h>

namespace tarnova::test {

// An ordinary user's rights while it lives: permissions do not hold back the
// superuser, whom the tests may run as. The whole process takes them.
class OrdinaryUser {
public:
    OrdinaryUser();
    ~OrdinaryUser();
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Whose rights the superuser takes.
    static constexpr id_t id = 65534;

    // Permissions hold this process back.
    bool held() const { return held_; }

private:
    bool held_ = false;
    bool dropped_ = false;
};

} // namespace tarnova::test
