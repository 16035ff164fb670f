// Depth, count and size limits of the PDF layer, in one place. Each bounds
// work that damaged or hostile input could make endless, exponential or
// huge; the numbers stand far above what real files need, so a file that
// reaches one is treated as malformed in that respect and the rest of it
// still works. The layers below keep their own beside the code they bound
// (VX_XML_MAX_DEPTH in vx/vx_xml.h, VX_DIB_MAX_BYTES in vx/vx_dib.h).
#ifndef PDF_LIMITS_H
#define PDF_LIMITS_H

// ---------------------------------------------------------------- PDF syntax
// Arrays and dictionaries nested deeper parse as null.
#define PDF_PARSER_MAX_DEPTH 32
// Streams whose Length exceeds this are refused (1 GiB).
#define PDF_PARSER_MAX_STREAM_LENGTH 0x40000000u
// A reference resolving to a reference is followed this many steps, so a
// cycle of references ends.
#define PDF_MAX_REFERENCE_CHAIN 32
// Loading one numbered object may load others (a stream's Length, an
// object stream); past this many nested loads, or on an object already being
// loaded, the inner load answers nothing, so chains and cycles end.
#define PDF_MAX_NESTED_LOADS 16
// Deep copies of nested direct containers stop here (cut as null).
#define PDF_MAX_COPY_DEPTH 64
// One deep copy visits at most this many objects, however they are shared.
#define PDF_MAX_COPIED_OBJECTS (1u << 18)
// Objects imported from another document through one call, chained; keeps
// hostile reference structures from exhausting the stack.
#define PDF_MAX_IMPORT_DEPTH 256
// Writing nested direct containers deeper fails the write (never cut to
// null): the parser never builds them, and code that does must not exhaust
// the stack.
#define PDF_MAX_WRITE_DEPTH 512

// ---------------------------------------------------------------- document data
// Name and number tree levels; real trees are a few levels deep.
#define PDF_MAX_TREE_DEPTH 32
// Outline levels followed by walks and counts.
#define PDF_MAX_OUTLINE_DEPTH 256
// Nesting of visibility expressions and group sets; deeper counts as absent
// (an expression: hidden).
#define PDF_OCG_MAX_DEPTH 32
// Sub-expressions one visibility evaluation looks at; real ones have a few.
#define PDF_OCG_MAX_EXPRESSIONS 10000
// Rendition selectors and "Next" chains of actions.
#define PDF_MAX_ACTION_DEPTH 32
// XFA elements nested deeper make the packet unusable.
#define PDF_XFA_MAX_DEPTH 1024
// Padding elements one indexed XFA set may create ("item[5]" when two exist
// creates four).
#define PDF_XFA_MAX_CREATED 256

// ---------------------------------------------------------------- page content
// Functions loaded inside functions (stitching sub-functions, chained).
#define PDF_FUNCTION_MAX_DEPTH 16
// Braces nested in a calculator function program; deeper fails the load.
#define PDF_PS_MAX_NESTING 64
// Inputs of a sampled function; interpolation visits 2^m corners.
#define PDF_FUNCTION_MAX_SAMPLED_INPUTS 16
// Colour spaces loaded inside colour spaces (bases, alternates, underlying
// spaces, chained); deeper fails the load, so cycles end.
#define PDF_COLORSPACE_MAX_DEPTH 16
// Arrays and dictionaries nested in a content stream's operands.
#define PDF_CONTENT_MAX_NESTING 32
// Saved graphic states (q without Q) one content stream keeps; deeper
// saves are counted and their restores do nothing.
#define PDF_CONTENT_MAX_STATES 4096
// Content streams run inside each other (forms, patterns, glyph
// procedures); deeper ones are skipped.
#define PDF_CONTENT_MAX_NESTING_LEVEL 17
// Form contents one page's parse reads. Forms drawn alike share one parse,
// but a parse expanding forms in place (text extraction) reads each drawing
// again: ten forms each drawing the next ten times would be read 10^9
// times. A page of map symbols has a few thousand.
#define PDF_CONTENT_MAX_FORM_PARSES (1 << 17)
// Image XObjects and inline images: Width and Height above this fail the
// load; so does a decoded image (one packed source line times the height)
// above PDF_IMAGE_MAX_BYTES, checked before anything is allocated for it.
#define PDF_IMAGE_MAX_SIDE 65535
#define PDF_IMAGE_MAX_BYTES 0x40000000u /* no more than a bitmap may hold */
// Bits per component beyond this are refused (the format stops at 16).
#define PDF_IMAGE_MAX_BPC 16
// Colour components of one image (as many as DeviceN allows).
#define PDF_IMAGE_MAX_COMPONENTS 32
// Colour components of a mesh shading's vertices.
#define PDF_MESH_MAX_COMPONENTS 8
// The work one page render may spend, in units of roughly a quarter of a
// microsecond of drawing at 72 dpi: each object drawn costs
// PDF_RENDER_OBJECT_WORK (a form, whose drawing sets up a nested list,
// PDF_RENDER_FORM_WORK more), each dash one, each mesh cell
// PDF_RENDER_MESH_CELL_WORK, and a clip that is no rectangle (or a mesh
// triangle) PDF_RENDER_CLIP_MASK_WORK times the share of the device (or
// shading bitmap) it covers: work that grows with the pixels is counted by
// the share, so a page costs the same at any resolution. Past the budget
// the render stops drawing and reports itself incomplete, so that no page,
// however its forms, dashes, meshes or clips multiply, holds the reader for
// much more than a second at 72 dpi. The busiest page of the test corpus
// (a map of hatched areas) spends about a twentieth of it, at any
// resolution; a page of 250,000 plain objects still fits.
#define PDF_RENDER_WORK_BUDGET 1000000
#define PDF_RENDER_OBJECT_WORK 4
#define PDF_RENDER_FORM_WORK 100
#define PDF_RENDER_MESH_CELL_WORK 10
#define PDF_RENDER_CLIP_MASK_WORK 300

// ---------------------------------------------------------------- PDF fonts
// Entries one ToUnicode map or CMap keeps; later ones are dropped.
#define PDF_CMAP_MAX_ENTRIES (1u << 20)
// Codes one CMap range may cover; wider ranges are dropped.
#define PDF_CMAP_MAX_RANGE 0x10000u
// usecmap chains deeper than this stop (ends cycles).
#define PDF_CMAP_MAX_USECMAP_DEPTH 8

// ---------------------------------------------------------------- forms
// Field hierarchies (Kids below Fields) and field name trees deeper than this
// are ignored.
#define PDF_FORM_MAX_DEPTH 32
// "Parent" chains are followed at most this many steps (full names and
// inherited attributes), so a chain that loops ends.
#define PDF_FORM_MAX_PARENTS 32
// One field value, in characters, as a data file, a script or a person gives
// it: a longer one is refused and nothing changes. The longest answers of a
// case report form (free-text comments) run to some thousand characters; a
// value of this size already takes a second to lay out.
#define PDF_FORM_MAX_VALUE_LENGTH (1 << 20)

#endif  // PDF_LIMITS_H
