/*
 * Swaps a superuser's effective ids for ordinary ones and back.
 */
#include "OrdinaryUser.h"

#include <QtGlobal>

#include <sys/types.h>
#include <unistd.h>

namespace tarnova::test {

OrdinaryUser::OrdinaryUser()
{
    if (::geteuid() != 0)
        held_ = true;
    else
        held_ = dropped_ = ::setegid(id) == 0 && ::seteuid(id) == 0;
}

OrdinaryUser::~OrdinaryUser()
{
    // The user comes back first, because regaining the group needs the superuser's rights.
    if (dropped_ && (::seteuid(0) != 0 || ::setegid(0) != 0))
        qFatal("cannot become the superuser again");
}

} // namespace tarnova::test
