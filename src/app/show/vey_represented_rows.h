// Represented rows: the typed records a show prepares from its tables for the
// renderer, the views, playback and the exporters (events from script rows,
// positions, models, placed equipment from layout rows, songs and camera key
// frames), each kind kept in a cache
// with its records in display order, maps by sid (and a second key), and a
// generation that moves on every rebuild or selection refresh.
//
// Invariants: every record holds a counted reference to its row; a record
// handed out stays valid until the next request that may rebuild its cache
// (asking for events may rebuild positions and models). Events, songs and key
// frames are ordered by (time, sid) compared as a pair of unsigned 32-bit
// numbers, so any sid orders correctly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/show/vey_show_neighbours.h"
#include "u/math/u_math.h"
#include "u/value/u_val.h"

struct Vey_representedEvent {
  U_dvec3 positionPoint;
  double height = -1;
  double caliber = -1;
  double positionSize = 0;
  U_fori rotation;
  U_fori positionRotation;
  int positionSid = -1;
  U_val row;
  int sid = 0;
  U_symbol* group = nullptr;
  U_symbol* partNumber = nullptr;
  uint32_t fireTime = uint32_t(-1);
  int32_t actionTime = 0;
  int32_t delay = -1;
  int32_t duration = -1;
  int numDevices = -1;
  int randomSeed = 0;
  bool selected = false;
  int chainRef = 0;
  int32_t chainFireTime = -1;
  int chainIndex = -1;
  U_symbol* effectDescription = nullptr;
  double price = 0;

  // The event's own rotation, then its position's.
  U_fori worldRotation() const;
};

struct Vey_representedPosition {
  U_dvec3 point;
  double size = 3.0;
  U_val row;
  int sid = 0;
  U_fori rotation;
  U_val name;
  bool selected = false;
};

struct Vey_representedModel {
  U_dvec3 point;
  U_val row;
  int sid = 0;
  U_fori rotation;
  int modelRef = -1;
  U_symbol* modelName = nullptr;
  bool selected = false;
};

// One layout row: a rack or another placed item, with what the layout view
// draws of it.
struct Vey_representedPlacedEquipment {
  U_symbol* positionName = nullptr;
  int rack = 0;
  double size = 0;  // the part's size as stored (typed microns)
  int numTubes = 0;
  U_symbol* effectDescription = nullptr;
  U_val tubeAddresses;  // an array, or undefined
  double rackAngles[3] = {0, 0, 0};
  double groundX = 0, groundZ = 0;
  Vey_rackLayout layout;
  // The square around the rack: lower corner and side.
  double boundsX = 0, boundsZ = 0, boundsExtent = 0;
  uint32_t fillColor = 0xFFFF0000;
  uint32_t outlineColor = 255;
  uint32_t lightColor = 0xFF00FF00;
  U_val row;
  int sid = -1;
  bool selected = false;
};

struct Vey_representedSong {
  double gain = 1.0;
  U_val row;
  int sid = 0;
  int songRef = -1;
  U_symbol* songName = nullptr;
  bool selected = false;
  int32_t startTime = 0;
  int32_t cropStart = 0;
  int32_t croppedLength = -1;  // -1: to the end of the audio
  int32_t fadeInDuration = 0;
  int32_t fadeOutDuration = 0;
  int outputChannel = 3;

  // The playable length of the song as placed: the audio's duration after
  // the crop start, limited to the cropped length.
  uint32_t clampedOffsetInSong(uint32_t audioDurationMs) const;
};

struct Vey_representedCameraKeyFrame {
  U_dvec3 cameraPoint;
  U_dvec3 lookAtPoint;
  U_val row;
  int sid = 0;
  bool selected = false;
  int32_t keyFrameTime = 0;
  U_symbol* options = nullptr;
};

// One kind's records and what they were built from.
template <class Record>
struct Vey_representedCache {
  std::vector<std::unique_ptr<Record>> records;
  std::vector<Record*> list;  // display order; the request's answer
  std::map<int, Record*> bySid;
  int seenChangeCount = -1;
  int seenAssemblyGeneration = -1;
  int seenDependencyGeneration = -1;
  int generation = 0;
  int rebuilds = 0;

  void markStale() { seenChangeCount = seenAssemblyGeneration = -1; }
  void clear() {
    list.clear();
    bySid.clear();
    records.clear();
  }
  Record* find(int sid) const {
    auto it = bySid.find(sid);
    return it == bySid.end() ? nullptr : it->second;
  }
};

struct Vey_representedRows {
  Vey_representedCache<Vey_representedEvent> events;
  Vey_representedCache<Vey_representedPosition> positions;
  std::map<std::u16string, Vey_representedPosition*> positionsByName;
  Vey_representedCache<Vey_representedModel> models;
  std::map<int, Vey_representedModel*> modelsByRef;
  Vey_representedCache<Vey_representedPlacedEquipment> placedEquipment;
  Vey_representedCache<Vey_representedSong> songs;
  std::map<int, Vey_representedSong*> songsByRef;
  Vey_representedCache<Vey_representedCameraKeyFrame> cameraKeyFrames;
};

namespace Vey_represented {

// The first element of the symbol array that is none, or that differs from
// the other array's element at its index (any element when the other is
// none; an index past its end differs); none when all match.
U_symbol* firstDifferingSymbol(const U_val& symbols, const U_val& other);
// Whether (time a, sid a) comes before (time b, sid b), each taken as an
// unsigned 32-bit number.
bool timeSidBefore(int32_t timeA, int sidA, int32_t timeB, int sidB);
// The rows a shown row stands for: itself when it has a sid, else the rows
// of its k_originals (a consolidated row).
void appendOriginalRows(std::vector<U_map*>* out, U_map* row);
// Part types that are no effect, or a nonzero numeric chainRef.
bool isNonEffectOrChained(U_symbol* partType, const U_val& chainRef);
// The rotation of a three-number [heading pitch roll] array in degrees; the
// identity for anything else.
U_fori quaternionFromVal(const U_val& angle);

}  // namespace Vey_represented
