// Put in front of the tone map's programs when the frame is their only
// input (its 3D interface layer drew nothing): the sum is that one texture.
// A software renderer runs both sides of every branch, so the unrolled
// reads of the other seven inputs would cost it more than the frame's own.
#define TONEMAP_ONE_INPUT 1
