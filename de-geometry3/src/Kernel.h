// Calls into the math kernel through the core's kernel table, with the
// signature of the function named for each slot.
#ifndef OVX_GEOMETRY3_KERNEL_H
#define OVX_GEOMETRY3_KERNEL_H

#include <ovxde/DEMathKernel.h>
#include <ovxmk/MKConics.h>
#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKImages.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKQuadrics.h>
#include <ovxmk/MKReals.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKTransformations.h>
#include <ovxmk/MKValueTexts.h>
#include <ovxmk/MKVectors.h>

// MK(table, MKCopyPoint3)(source, destination): the function in the slot of
// that name, typed as the kernel header declares it.
#define MK(table, name) DEMathKernelFunction<decltype(&::name)>(table, MK_SLOT_##name)

#endif
