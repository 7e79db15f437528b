// Conversion of documents written by earlier builds of the program.
#ifndef OVX_APP_CONVERTOLDDOCUMENT_H
#define OVX_APP_CONVERTOLDDOCUMENT_H

#include <ovxde/DEExport.h>

typedef struct sDEObject sDEObject;

namespace app {

// 1 when the n pairs (x_i, y_i) are proportional: the mean of the 2×2
// minors |x_i y_j - x_j y_i| is 0 or below 2 to the power -exponent.
int areVectorsProportional(int n, const double* x, int xStride, const double* y, int yStride, int exponent);

// The build that wrote a document, from its version text ("2.1.2 (318)"
// gives 318): 318 when the values were not answered or the text holds no
// number after "(", 241 when there is no version text.
int writingBuild(const DEWChar* version, int valuesAnswer);

// Removes stray sublines and subplanes, recomputes the document and puts
// back points that moved where their construction allows: 1 every repaired
// point agrees with the file, 0 some point stays different, -1 no document
// or no math kernel.
int convertOldDocument(sDEObject* document);

}  // namespace app

#endif
