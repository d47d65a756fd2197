-- A format-1 document as an older Darv wrote it: no profiles or writing-log hour tables were
-- required, tags used the older colour names and versions had no kind, words, hash or episode.
-- Rebuild with: rm -f format1.darv && sqlite3 format1.darv < format1.sql
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE title (pos INTEGER PRIMARY KEY, key TEXT NOT NULL, value TEXT NOT NULL, marks TEXT NOT NULL);
CREATE TABLE blocks (pos INTEGER PRIMARY KEY, kind TEXT NOT NULL, text TEXT NOT NULL, marks TEXT NOT NULL, dual INTEGER NOT NULL, page_break INTEGER NOT NULL);
CREATE TABLE notes (pos INTEGER PRIMARY KEY, note TEXT NOT NULL);
CREATE TABLE tags (pos INTEGER PRIMARY KEY, tag TEXT NOT NULL);
CREATE TABLE revisions (pos INTEGER PRIMARY KEY, level INTEGER NOT NULL);
CREATE TABLE scene_numbers (pos INTEGER PRIMARY KEY, label TEXT NOT NULL);
CREATE TABLE profiles (pos INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT NOT NULL);
CREATE TABLE writing (day TEXT PRIMARY KEY, start INTEGER NOT NULL, finish INTEGER NOT NULL);
CREATE TABLE writing_hours (day TEXT NOT NULL, hour INTEGER NOT NULL, words INTEGER NOT NULL, PRIMARY KEY (day, hour));
CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL, label TEXT NOT NULL, script BLOB NOT NULL);

INSERT INTO meta VALUES ('format', '1');
INSERT INTO meta VALUES ('language', 'bilingual');
INSERT INTO meta VALUES ('numerals', 'western');
INSERT INTO meta VALUES ('paper', 'a4');
INSERT INTO meta VALUES ('scene_numbers', '1');
INSERT INTO meta VALUES ('revision', '2');
INSERT INTO meta VALUES ('mark_revisions', '0');
INSERT INTO meta VALUES ('saved_at', '1700000000');

INSERT INTO title VALUES (0, 'Title', 'RAIN ON THE ROOF', '0-4:bu');
INSERT INTO title VALUES (1, 'Author', 'Nida Aslam', '');

INSERT INTO blocks VALUES (0, 'scene_heading', 'EXT. ROOFTOP - NIGHT', '', 0, 0);
INSERT INTO blocks VALUES (1, 'action', 'Rain. Nida stands alone at the edge.', '0-4:i', 0, 0);
INSERT INTO blocks VALUES (2, 'character', 'NIDA', '', 0, 0);
INSERT INTO blocks VALUES (3, 'dialogue', 'سلام', '0-4:b', 0, 0);
INSERT INTO blocks VALUES (4, 'transition', 'CUT TO:', '', 0, 1);

INSERT INTO notes VALUES (1, 'Slow down here.');
INSERT INTO tags VALUES (1, 'pink');
INSERT INTO revisions VALUES (3, 2);
INSERT INTO scene_numbers VALUES (0, '1');
INSERT INTO profiles VALUES (0, 'NIDA', 'The lead.');
INSERT INTO writing VALUES ('2023-11-14', 0, 250);
INSERT INTO writing_hours VALUES ('2023-11-14', 10, 250);

INSERT INTO snapshots (created, label, script) VALUES (1699990000, 'First draft', x'00');
