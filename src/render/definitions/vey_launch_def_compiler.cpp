// The launch-definition compiler: programs once, then the launches.
#include "render/definitions/vey_launch_def_compiler.h"

#include "k/util/k_log_printf.h"
#include "render/definitions/vey_launch_instances.h"
#include "render/definitions/vey_particle_definition.h"
#include "render/particles/vey_lifetime_program.h"
#include "u/base/u_base.h"
#include "u/value/u_symbols.h"

namespace {

// Turns the item instances of a particle definition into a flat list of launches and a
// time-ordered set of break flashes. The first pass makes sure that each launch definition has its
// lifetime program, because the second pass requires one for every launch it expands.
// newCompiledLaunch works out each shot, and breakFlashLight later reads the flashes stored here.
double flashNumber(const U_val& spawn, U_symbol* key) {
  U_val v = U_val::access(U_val(0.0), spawn, {U_val(key)});
  return v.isNumber() ? v.doublePermissiveZ() : 0.0;
}

}  // namespace

void Vey_launchDefCompiler::compile(const std::shared_ptr<Vey_particleDefinition>& definition,
                                    const U_val& randomness) {
  Vey_particleDefinition& pd = *definition;
  for (const U_val& instance : pd.item_instances_) {
    U_val info = instance[S::itemInfo.get()];
    for (uint32_t i = 0; i < info[S::launchDefInfos.get()].length(); ++i) {
      U_val d = info[S::launchDefInfos.get()][U_val(int(i))];
      if (d[S::lifetime_program.get()].isSharedPtr()) continue;
      d.setAtKey(S::lifetime_program.get(), U_val(LifetimeProgram::compile(platform_, pd.particle_static_data_, d)));
    }
  }
  // Both results are emptied first, so compiling a definition again does not double its launches
  // or flashes.
  pd.compiled_launches_.clear();
  pd.break_flashes_.clear();
  for (const U_val& instance : pd.item_instances_) {
    U_val info = instance[S::itemInfo.get()];
    U_val props = info[S::itemDefProps.get()];
    U_val defs = info[S::launchDefInfos.get()];
    U_val launches = info[S::launchInstances.get()];
    for (uint32_t i = 0; i < launches.length(); ++i) {
      U_val l = launches[U_val(int(i))];
      U_val k = l[S::launchDefIndex.get()];
      U_VERIFY(k.isInt());
      // The cast also catches negative indexes: -1 becomes 4294967295, beyond any real length.
      if (uint32_t(k.getIntZ()) >= defs.length())
        die("launch_instance.at(S::launchDefIndex).getIntZ() < launch_def_infos.length()");
      U_val d = defs[k];
      U_val programValue = d[S::lifetime_program.get()];
      U_VERIFY(programValue.isSharedPtr());
      std::shared_ptr<LifetimeProgram> program = programValue.getSharedPtrZ<LifetimeProgram>();
      U_VERIFY(program != nullptr);
      U_val spawn = d[S::spawn_info.get()];
      double fi = flashNumber(spawn, S::breakFlashIntensity.get());
      double fd = flashNumber(spawn, S::breakFlashDuration.get());
      for (int j = 0;; ++j) {
        U_val count = l[S::numInstances.get()];
        U_VERIFY(count.isInt());
        // A count of 0 or less gives no launches, but it must still be an int.
        if (j >= count.getIntZ()) break;
        CompiledLaunch r = newCompiledLaunch(props, instance, spawn, l, int(i), j, randomness);
        r.program = program;
        pd.compiled_launches_.push_back(r);
        // Missing or non-numeric flash values read as 0 and so make no flash. The test on fd also
        // matters later: breakFlashLight divides by the duration.
        if (fi > 0 && fd > 0) {
          const CompiledLaunch& back = pd.compiled_launches_.back();
          // The flash starts when the launch ends: t0 12 and duration 1.5 give a flash at 13.5.
          BreakFlash flash{back.t0 + back.duration, fi, fd, back.pos};
          pd.break_flashes_.emplace(flash.time, flash);
        }
      }
    }
  }
}
