// A spark as the frame's first sprite draw of its kind captured it
// (spark_physics.vert): two attributes per spark, read in the order drawn.

layout(location = 0) in vec4 aSparkWorld;
layout(location = 1) in vec4 aSparkLight;

void sparkAt(int index, out vec3 position, out bool alive, out float radius, out vec3 light) {
  position = aSparkWorld.xyz;
  alive = aSparkWorld.w != 0.0;
  radius = aSparkLight.w;
  light = aSparkLight.rgb;
}
