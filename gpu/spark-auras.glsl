// Put in front of the spark programs that draw the auras: the fragment
// stage then works out the aura's glow alone. A software renderer runs both
// sides of every branch, so one program for both looks paid for the
// sprite's falloff on every aura fragment too.
#define SPARK_AURAS 1
