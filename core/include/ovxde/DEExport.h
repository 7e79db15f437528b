// Export macro of the core's C interface.
#ifndef OVXDE_DEEXPORT_H
#define OVXDE_DEEXPORT_H

#include <ovx/DEWChar.h>

#ifdef __cplusplus
#define DE_API extern "C" OVX_EXPORT
#else
#define DE_API OVX_EXPORT
#endif

#endif
