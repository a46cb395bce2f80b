// Scoped views of a show's represented rows. A view brings one cache up to
// date when it is made and hands the cache's records (or, in the by-sid form,
// one record or null) and generation to the caller's variables; when it
// ends it sets the caller's record variable back to null, so code that read
// records through a view cannot keep using them by mistake.
//
// Invariant: while a view lives, its caller does nothing that may rebuild
// the cache (another request of the show can: asking for events may rebuild
// positions and models).
#pragma once

#include <vector>

#include "app/show/vey_show.h"

template <class Record>
class Vey_representedView {
 public:
  Vey_representedView(const Vey_representedView&) = delete;
  Vey_representedView& operator=(const Vey_representedView&) = delete;
  ~Vey_representedView() {
    if (records_) *records_ = nullptr;
    if (record_) *record_ = nullptr;
  }
  // Ok when the cache could be brought up to date (and, by sid, the record
  // was found).
  int status() const { return status_; }

 protected:
  explicit Vey_representedView(const std::vector<Record*>** records) : records_(records) {
    if (records_) *records_ = nullptr;
  }
  explicit Vey_representedView(Record** record) : record_(record) {
    if (record_) *record_ = nullptr;
  }
  const std::vector<Record*>** records_ = nullptr;
  Record** record_ = nullptr;
  int status_ = 1;
};

class Vey_show::EventsView : public Vey_representedView<Vey_representedEvent> {
 public:
  EventsView(Vey_show* show, const std::vector<Vey_representedEvent*>** out, int* outGeneration)
      : Vey_representedView(out) {
    status_ = show->representedEvents(out, outGeneration);
  }
  EventsView(Vey_show* show, int sid, Vey_representedEvent** out, int* outGeneration) : Vey_representedView(out) {
    status_ = show->representedEventBySid(sid, out, outGeneration);
  }
};

class Vey_show::PositionsView : public Vey_representedView<Vey_representedPosition> {
 public:
  PositionsView(Vey_show* show, const std::vector<Vey_representedPosition*>** out, int* outGeneration)
      : Vey_representedView(out) {
    status_ = show->representedPositions(out, outGeneration);
  }
  PositionsView(Vey_show* show, int sid, Vey_representedPosition** out, int* outGeneration) : Vey_representedView(out) {
    status_ = show->representedPositionBySid(sid, out, outGeneration);
  }
};

class Vey_show::ModelsView : public Vey_representedView<Vey_representedModel> {
 public:
  ModelsView(Vey_show* show, const std::vector<Vey_representedModel*>** out, int* outGeneration)
      : Vey_representedView(out), show_(show) {
    status_ = show->representedModels(out, outGeneration);
  }
  ModelsView(Vey_show* show, int sid, Vey_representedModel** out, int* outGeneration)
      : Vey_representedView(out), show_(show) {
    status_ = show->representedModelBySid(sid, out, outGeneration);
  }
  // From the map the view brought up to date; null when not there.
  Vey_representedModel* bySid(int sid) const { return show_->represented_.models.find(sid); }

 private:
  Vey_show* show_;
};

class Vey_show::PlacedEquipmentView : public Vey_representedView<Vey_representedPlacedEquipment> {
 public:
  PlacedEquipmentView(Vey_show* show, const std::vector<Vey_representedPlacedEquipment*>** out, int* outGeneration)
      : Vey_representedView(out) {
    status_ = show->representedPlacedEquipment(out, outGeneration);
  }
  // Sets the generation only when the record is found.
  PlacedEquipmentView(Vey_show* show, int sid, Vey_representedPlacedEquipment** out, int* outGeneration)
      : Vey_representedView(out) {
    int generation = 0;
    if (show->representedPlacedEquipment(nullptr, &generation) != Ok) return;
    Vey_representedPlacedEquipment* record = show->represented_.placedEquipment.find(sid);
    if (!record) return;
    *out = record;
    if (outGeneration) *outGeneration = generation;
    status_ = Ok;
  }
};

class Vey_show::SongsView : public Vey_representedView<Vey_representedSong> {
 public:
  SongsView(Vey_show* show, const std::vector<Vey_representedSong*>** out, int* outGeneration)
      : Vey_representedView(out) {
    status_ = show->representedSongs(out, outGeneration);
  }
  SongsView(Vey_show* show, int sid, Vey_representedSong** out, int* outGeneration) : Vey_representedView(out) {
    status_ = show->representedSongBySid(sid, out, outGeneration);
  }
};
