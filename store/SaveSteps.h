#pragma once

namespace larderwick {

// The moments of a save between which a crash, a kill or another program
// can come. Tests stop or disturb a save at each through the hook.
enum class SaveStep {
    TemporaryWritten, // the new recipe is whole and synced under its temporary name
    TrashNoteWritten, // the trash's note of the earlier file is on disk
    KeptInTrash, // the earlier file has its copy in the trash
    Replaced, // the new file stands under the name
};

// Only tests set a hook; null takes it away.
using SaveStepHook = void (*)(SaveStep step);
void SetSaveStepHookForTesting(SaveStepHook hook);

// Called by the store at each step.
void ReachSaveStep(SaveStep step);

} // namespace larderwick
