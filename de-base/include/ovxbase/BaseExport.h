// Export macros of the base module: its C functions (DE..., TK...) and the
// helpers of namespace de, which are exported as C++ functions.
#ifndef OVXBASE_BASEEXPORT_H
#define OVXBASE_BASEEXPORT_H

#include <ovx/DEWChar.h>

#ifdef __cplusplus
#define BASE_API extern "C" OVX_EXPORT
#else
#define BASE_API OVX_EXPORT
#endif
#define BASE_CPP_API OVX_EXPORT

#endif
