// Put in front of the particle programs when the render scene asks for it:
// bodies fly their plain ballistic paths, without the wobble of serpents,
// spinners, whirls, swimmers and whistles.
#define DISABLE_MOTION_PATHS 1
