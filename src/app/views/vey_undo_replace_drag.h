// Vey_undoReplaceDrag: how a drag that edits rows leaves one undo step. The
// first change of the drag is applied once the pointer has really moved;
// every later move undoes the change of the move before it and applies its
// own, so the history holds only the last one. When the history or the rows
// are not what the drag left (a script or another window changed them) or
// an undo fails, the drag must end and the last applied state stays. The
// timeline's drags, the 3D view's and the layout map's use it alike.
#pragma once

#include <functional>

class K_table;
class K_rowStoreApi;

class Vey_undoReplaceDrag {
 public:
  // A new drag on the table's row store; nothing applied yet.
  void begin(K_table* table);
  // Applies the change of this move (the change answers Ok when it applied
  // and may push several undo steps, which are combined into one). Ok; 1
  // when the drag must end: no table, the first change failed, the history
  // moved since the last step, an undo failed or the change failed.
  int step(const std::function<int()>& change);
  // Whether a change is applied, and the undo depth it left.
  bool applied() const { return applied_; }
  int depth() const { return depth_; }
  // Whether the applied change left an undo step of its own.
  bool ownsStep() const { return applied_ && ownStep_; }
  // The drag is over (the last change stays).
  void end();

 private:
  K_table* table_ = nullptr;
  bool applied_ = false;
  bool ownStep_ = false;
  int depth_ = -1;
  int changes_ = -1;  // the row store's data change count after the last step
};
