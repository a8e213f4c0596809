/*
 * Has glibc release free heap pages, keeping no extra padding on top.
 */
#include "platform/linux/FreedMemory.h"

#include <malloc.h>

namespace FreedMemory {

void giveBack()
{
    malloc_trim(0);
}

} // namespace FreedMemory
