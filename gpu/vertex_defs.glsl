// The renderer's fixed vertex-attribute locations (bound before every link),
// for shaders that need the numbers; the attributes themselves are declared
// by each vertex shader under these names.
#define LOCATION_aVertexPosition 0
#define LOCATION_aPos0 1
#define LOCATION_aColor 2
#define LOCATION_aDiffuseUV 3
#define LOCATION_aNormal 4
#define LOCATION_aPos 5
#define LOCATION_aStrokeWidth 6
