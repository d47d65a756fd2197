#pragma once

// One HarfBuzz face per font file for the whole program. Pango opens the data of every font
// file once per font map (`hb_blob_create_from_file`, which maps the file) and makes a
// HarfBuzz face over it (`hb_face_create`); every layout engine has a font map of its own, and
// a typesetter makes an engine for each of its workers. Each new face then mapped the file
// again, hashed it for the shape cache, built its shaping tables and plans again, and unmapped
// it when its engine went, which on a machine of several processors stops them all to flush
// their address caches.
//
// The two functions defined in the .cpp take HarfBuzz's place for the whole program, as the
// shape cache's do: a file's data is read once (kept while its size and modification time stay
// the same) and never let go, and a face made over such data is made once for each face index
// and shared. HarfBuzz faces are safe to use from several threads at once. Data and faces
// made any other way are HarfBuzz's own, as before.

namespace darv::layout {

// Called by every layout engine: referring to this file makes sure its HarfBuzz entry points
// are part of the program.
void install_shared_font_data();

} // namespace darv::layout
