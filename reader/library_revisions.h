// The revisions of the libraries that the import carries inside it, as
// the build found them: expat's as Debian's package names it (expat's own
// version says only "expat_2.5.0", whatever fixes the package holds), and
// zlib's own. The build writes them into library_revisions.cc.

#ifndef TONBREL_READER_LIBRARY_REVISIONS_H_
#define TONBREL_READER_LIBRARY_REVISIONS_H_

namespace tonbrel {

extern const char kExpatRevision[];
extern const char kZlibRevision[];

}  // namespace tonbrel

#endif  // TONBREL_READER_LIBRARY_REVISIONS_H_
