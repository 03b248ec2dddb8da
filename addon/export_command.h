// The export command: the body of _tsq_addon_kyx2webloom. It takes the
// host's parameter block (may be null) and result buffer (may be null) and
// returns 0 after a completed export, -1 after every early stop; the result
// text is written before anything else is examined.
//
// NOT YET THE FULL COMMAND: this version records the block, writes the
// result text and stops (-1). The checks, the engine binding, the pack, the
// options dialog and the generation run replace it in this same function.
//
// May throw; the export that calls it catches everything.
#pragma once

int RunExportCommand(const char* params, char* result);
