#include "OrdinaryUser.h"

#include <QtGlobal>

#include <sys/types.h>
#include <unistd.h>

namespace tarnova::test {

OrdinaryUser::OrdinaryUser()
{
    constexpr id_t nobody = 65534;
    if (::geteuid() != 0)
        held_ = true;
    else
        held_ = dropped_ = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
}

OrdinaryUser::~OrdinaryUser()
{
    if (dropped_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
        qFatal("cannot become the superuser again");
}

} // namespace tarnova::test
