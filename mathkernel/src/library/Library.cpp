// Entry points of the kernel library.
#include "library/Object.h"

MK_API int MKGetLibraryVersion() {
    return 318;
}
