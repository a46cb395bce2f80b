// The trace line of a running evaluation: the labels of the frames from the
// bottom of the stack up, the top frame's datum and the value register.
#include "u/script/u_evaluator.h"
#include "u/script/u_evaluator_symbols.h"
#include "u/text/u_writer.h"

namespace {

// The readable form of v, cut after max characters with "..." appended.
void appendCut(U_writer* out, const U_val& v, uint32_t max) {
  U_writer printer(false, true, true, false);
  printer.print(v);
  uint32_t n = printer.stringLength();
  const char16_t* text = printer.stringBuffer();
  U_writer::appendUnitsTo(out, text, n > max ? max : n);
  if (n > max) out->appendWcs(u"...");
}

}  // namespace

void U_evaluator::printTrace(U_writer* writer) const {
  U_map* root = env_ ? U::rootEnvironment(env_) : globalEnv_;
  U_map* labels = root ? root->mapAtKey(ES::U_labels.get()) : nullptr;
  U_val top;
  uint32_t n = numFrames();
  for (uint32_t f = 0; f < n; ++f) {
    if (f > 0) writer->appendWcs(u" --> ");
    U_val step = stack_->elementAsValue(4 * f);
    U_symbol* name = labels && step.isPointer() ? labels->symbolAtKey(step.u_.ptr) : nullptr;
    if (name) {
      writer->printSymbol(name);
    } else {
      writer->appendWcs(u"???");
    }
    top = stack_->elementAsValue(4 * f + 1);
  }
  writer->appendWcs(u" : ");
  appendCut(writer, top, 40);
  writer->appendWcs(u" (");
  appendCut(writer, value_, 140);
  writer->appendWcs(u")");
}
