// Page objects: boxes, transforms, clones, and marked-content tags.
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <string>

#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_textobj.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"

namespace {

using pdftest::Parse;

// Checks single page objects built in memory: how paths, images, shadings, forms and inline images
// derive their bounding boxes, what a clone shares with its source, and how marked-content tags
// are stored and looked up. The box tests set up geometry, drawing state or a clip, let the object
// work out its edges, and compare them through ExpectBox with a small tolerance. Objects that a
// test must free itself sit in object_ptr, whose deleter calls Release rather than delete.
// Expected boxes treat bottom as the smaller y value.
struct releaser {
  void operator()(pdf_pageobject* obj) const {
    if (obj) obj->Release();
  }
};
typedef std::unique_ptr<pdf_pageobject, releaser> object_ptr;

class PageObjectTest : public ::testing::Test {
 protected:
  // A fixture member is built before the test body runs and destroyed after it, so the context
  // outlives the local objects of a test.
  pdfopen::context_scope m_Context;
};

// Mind the argument order: pdf_rect takes left, right, bottom, top, while ExpectBox takes left,
// bottom, right, top. Both are plain numbers, so a mix-up still compiles.
pdf_rect Box(const pdf_pageobject* obj) {
  return pdf_rect(obj->m_Left, obj->m_Right, obj->m_Bottom, obj->m_Top);
}

void ExpectBox(const pdf_pageobject* obj, float l, float b, float r, float t) {
  EXPECT_NEAR(obj->m_Left, l, 1e-4);
  EXPECT_NEAR(obj->m_Bottom, b, 1e-4);
  EXPECT_NEAR(obj->m_Right, r, 1e-4);
  EXPECT_NEAR(obj->m_Top, t, 1e-4);
}

TEST_F(PageObjectTest, CreateKnowsFiveKinds) {
  // The loop runs past both ends of the valid range 1 to 5, so -1, 0, 6 and 7 must give null.
  for (int type = -1; type <= 7; type++) {
    SCOPED_TRACE(type);
    object_ptr obj(pdf_pageobject::Create(type));
    if (type >= 1 && type <= 5) {
      ASSERT_NE(obj, nullptr);
      EXPECT_EQ(obj->m_Type, type);
      EXPECT_TRUE(Box(obj.get()) == pdf_rect());
      EXPECT_TRUE(obj->m_ContentMark.IsNull());
      EXPECT_TRUE(obj->m_GraphState.IsNull());
    } else {
      EXPECT_EQ(obj, nullptr);
    }
  }
}

struct path_case {
  const char* name;
  int stroke;
  int fill;
  float width;
  vx_matrix matrix;
  pdf_rect box;  // left, right, bottom, top
};

TEST_F(PageObjectTest, PathBoxes) {
  // The segment runs from (0, 0) to (10, 0). With width 0 the half unit is added after the matrix:
  // a scale of 4 gives 0..40, then -0.5..40.5. A real width is added before it: width 2 gives
  // -2..12 by -2..2, doubling gives -4..24 by -4..4, and the shift of 100 gives 96..124.
  const path_case cases[] = {
      {"hairline widened by half a unit", 1, 0, 0, vx_matrix(),
       pdf_rect(-0.5f, 10.5f, -0.5f, 0.5f)},
      {"hairline margin is in list space", 1, 0, 0, vx_matrix(4, 0, 0, 4, 0, 0),
       pdf_rect(-0.5f, 40.5f, -0.5f, 0.5f)},
      {"filled path ignores the width", 0, 2, 6, vx_matrix(), pdf_rect(0, 10, 0, 0)},
      {"stroke widening scales with the matrix", 1, 0, 2, vx_matrix(2, 0, 0, 2, 100, 0),
       pdf_rect(96, 124, -4, 4)},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_pageobject_path path;
    vx_path* p = GetWritablePath(path.m_Path);
    p->SetPointCount(2);
    p->SetPoint(0, 0, 0, VXPATH_MOVE);
    p->SetPoint(1, 10, 0, VXPATH_LINE);
    path.m_bStroke = c.stroke;
    path.m_FillType = c.fill;
    path.m_Matrix = c.matrix;
    pdf_graph_state state;
    state.GetModify()->m_fWidth = c.width;
    // No CalcBoundingBox call follows, so the test relies on SetGraphState to refresh the box. It
    // has to come last, once the points, flags and matrix are in place.
    path.SetGraphState(state);
    ExpectBox(&path, c.box.left, c.box.bottom, c.box.right, c.box.top);
  }
}

TEST_F(PageObjectTest, ImageBoxFollowsTransforms) {
  pdf_pageobject_image image;
  // An image fills the unit square, so its box is the matrix applied to 0..1 by 0..1: x runs from
  // 10 to 10 + 100, y from 20 to 20 + 50.
  image.m_Matrix.Set(100, 0, 0, 50, 10, 20);
  image.CalcBoundingBox();
  ExpectBox(&image, 10, 20, 110, 70);
  // A quarter turn about the origin: (x, y) -> (-y, x).
  image.Transform(vx_matrix(0, 1, -1, 0, 0, 0));
  // Old y 20..70 becomes x -70..-20 and old x 10..110 becomes y. Transform must refresh the box
  // itself, as nothing else does here.
  ExpectBox(&image, -70, 10, -20, 110);
  EXPECT_TRUE(image.GetBBox(nullptr) == vx_rect(-70, 10, -20, 110));
}

TEST_F(PageObjectTest, GetBBoxRoundsOutward) {
  pdf_pageobject_image image;
  image.m_Left = 0.2f;
  image.m_Bottom = 0.7f;
  image.m_Right = 10.1f;
  image.m_Top = 20.9f;
  EXPECT_TRUE(image.GetBBox(nullptr) == vx_rect(0, 0, 11, 21));
  vx_matrix twice(2, 0, 0, 2, 0, 0);
  // The matrix is applied before rounding: the edges double to 0.4, 1.4, 20.2 and 41.8, then move
  // outward to 0, 1, 21 and 42. Rounding first would give 0, 0, 22 and 42.
  EXPECT_TRUE(image.GetBBox(&twice) == vx_rect(0, 1, 21, 42));
}

TEST_F(PageObjectTest, ShadingBoxComesFromItsClip) {
  pdf_pageobject_shading shading;
  shading.m_Left = 1;
  shading.m_Right = 2;
  shading.m_Bottom = 3;
  shading.m_Top = 4;
  shading.RecalcBBox();  // no clip: the box stays
  ExpectBox(&shading, 1, 3, 2, 4);
  // Without a clip, Transform has only the stored edges to work on and scales them directly.
  shading.Transform(vx_matrix(2, 0, 0, 2, 0, 0));
  ExpectBox(&shading, 2, 6, 4, 8);
  pdf_path rect;
  GetWritablePath(rect)->AppendRect(0, 0, 50, 60);
  shading.AppendClipPath(rect, 1, FALSE);
  shading.RecalcBBox();
  ExpectBox(&shading, 0, 0, 50, 60);
  shading.Transform(vx_matrix(1, 0, 0, 1, 5, 5));
  ExpectBox(&shading, 5, 5, 55, 65);
  // The clip path shared with another holder is not changed.
  EXPECT_TRUE(rect->GetBoundingBox() == pdf_rect(0, 50, 0, 60));
  // This changes the clip alone and leaves the box. The result 10..110 by 10..130 is twice 5..55
  // by 5..65, which also proves that the Transform before it had moved the clip along with the
  // box.
  shading.TransformClipPath(vx_matrix(2, 0, 0, 2, 0, 0));
  ExpectBox(&shading, 5, 5, 55, 65);
  EXPECT_TRUE(shading.m_ClipPath.GetClipBox() == pdf_rect(10, 110, 10, 130));
  shading.RemoveClipPath();
  EXPECT_TRUE(shading.m_ClipPath.IsNull());
}

TEST_F(PageObjectTest, FormBoxAndClone) {
  // Declared before the form objects, so it is destroyed after them; the forms point at this
  // document and at the stream it holds.
  pdf_document doc;
  pdf_dictionary* dict = new pdf_dictionary;
  pdf_stream* stream = new pdf_stream(nullptr, 0, dict);
  doc.AddIndirectObject(stream);
  pdf_pageobject_form form_obj;
  form_obj.m_pForm = new pdf_form(&doc, nullptr, stream);
  pdf_pageobject_image* inner = new pdf_pageobject_image;
  inner->m_Matrix.Set(10, 0, 0, 10, 0, 0);
  inner->CalcBoundingBox();
  form_obj.m_pForm->AddObject(inner);
  // A form placed inside the form.
  pdf_pageobject_form* nested = new pdf_pageobject_form;
  nested->m_pForm = new pdf_form(&doc, nullptr, stream);
  // The nested form gets its own clone because inner already belongs to the outer form's list.
  nested->m_pForm->AddObject(inner->Clone());
  form_obj.m_pForm->AddObject(nested);
  form_obj.m_Matrix.Set(1, 0, 0, 1, 5, 5);
  form_obj.CalcBoundingBox();
  // The content covers 0..10 in form space, and the form's matrix shifts it by 5. Tripling then
  // gives 15..45.
  ExpectBox(&form_obj, 5, 5, 15, 15);
  form_obj.Transform(vx_matrix(3, 0, 0, 3, 0, 0));
  ExpectBox(&form_obj, 15, 15, 45, 45);

  object_ptr clone(form_obj.Clone());
  pdf_pageobject_form* copy = static_cast<pdf_pageobject_form*>(clone.get());
  ASSERT_NE(copy->m_pForm, nullptr);
  EXPECT_NE(copy->m_pForm, form_obj.m_pForm);
  EXPECT_EQ(copy->m_pForm->CountObjects(), 2);
  EXPECT_TRUE(copy->m_Matrix == form_obj.m_Matrix);
  ExpectBox(copy, 15, 15, 45, 45);
  pdf_pageobject_form* nested_copy =
      static_cast<pdf_pageobject_form*>(copy->m_pForm->GetObjectByIndex(1));
  ASSERT_NE(nested_copy->m_pForm, nullptr);
  // The clone has to be deep at both levels: a shared nested form would be reached from two
  // owners.
  EXPECT_NE(nested_copy->m_pForm, nested->m_pForm);
}

TEST_F(PageObjectTest, CloneSharesStatesButNotMarks) {
  pdf_pageobject_path path;
  GetWritablePath(path.m_Path)->AppendRect(0, 0, 1, 1);
  path.m_bStroke = 1;
  path.m_GraphState.GetModify()->m_fWidth = 3;
  path.m_ContentMark.GetModify()->AddMark("Span", nullptr, FALSE);
  path.CalcBoundingBox();
  object_ptr clone(path.Clone());
  pdf_pageobject_path* copy = static_cast<pdf_pageobject_path*>(clone.get());
  // Equal pointers show that the clone refers to the same state and path records instead of
  // duplicating them.
  EXPECT_EQ(copy->m_GraphState.GetObject(), path.m_GraphState.GetObject());
  EXPECT_EQ(copy->m_Path.GetObject(), path.m_Path.GetObject());
  EXPECT_TRUE(copy->m_ContentMark.IsNull());
  EXPECT_TRUE(Box(copy) == Box(&path));
  EXPECT_EQ(copy->m_bStroke, 1);

  // Copy between kinds does nothing.
  pdf_pageobject_image image;
  image.m_Matrix.Set(2, 0, 0, 2, 0, 0);
  image.Copy(&path);
  EXPECT_TRUE(image.m_Matrix == vx_matrix(2, 0, 0, 2, 0, 0));
  // The path has a graph state, so a null one here shows that the mismatched copy stopped before
  // the common fields too.
  EXPECT_TRUE(image.m_GraphState.IsNull());
  pdf_pageobject_image other;
  other.Copy(&image);
  EXPECT_TRUE(other.m_Matrix == image.m_Matrix);
}

TEST_F(PageObjectTest, InlineImagePlacementsUnite) {
  pdf_pageobject_inlineimages inlines;
  inlines.m_pStream = Parse("<< /W 1 /H 1 >>");
  inlines.AddMatrix(vx_matrix(10, 0, 0, 10, 0, 0));
  ExpectBox(&inlines, 0, 0, 10, 10);
  inlines.AddMatrix(vx_matrix(5, 0, 0, 5, 20, 30));
  // The second placement covers 20..25 by 30..35, and its union with 0..10 by 0..10 is 0..25 by
  // 0..35. AddMatrix updates the box on its own.
  ExpectBox(&inlines, 0, 0, 25, 35);
  EXPECT_EQ(inlines.m_Matrices.GetSize(), 2);
  inlines.Transform(vx_matrix(2, 0, 0, 2, 0, 0));  // nothing
  ExpectBox(&inlines, 0, 0, 25, 35);
}

// ---------------------------------------------------------------- marks

TEST_F(PageObjectTest, ContentMarkItems) {
  pdf_dictionary* with_mcid = static_cast<pdf_dictionary*>(Parse("<< /MCID 7 >>"));
  pdf_dictionary* props = static_cast<pdf_dictionary*>(Parse("<< /Lang (en) >>"));
  pdf_content_mark mark;
  EXPECT_FALSE(mark.HasMark("Span"));
  pdf_dictionary* found = props;
  EXPECT_FALSE(mark.LookupMark("Span", found));
  // A failed lookup leaves the output argument as it was, so callers must test the return value.
  EXPECT_EQ(found, props);

  // The last argument of AddMark asks for a private copy of the dictionary. With FALSE the item
  // refers to the caller's dictionary, and an /MCID entry in it makes the item an MCID one.
  pdf_content_mark_data* data = mark.GetModify();
  data->AddMark("Artifact", nullptr, FALSE);
  data->AddMark("Span", with_mcid, FALSE);
  data->AddMark("Lang", props, FALSE);
  data->AddMark("Copy", props, TRUE);
  ASSERT_EQ(data->CountItems(), 4);
  EXPECT_EQ(data->GetItem(0).GetParamType(), pdf_content_mark_item::None);
  EXPECT_EQ(data->GetItem(1).GetParamType(), pdf_content_mark_item::MCID);
  EXPECT_EQ(data->GetItem(2).GetParamType(), pdf_content_mark_item::PropertiesDict);
  EXPECT_EQ(data->GetItem(3).GetParamType(), pdf_content_mark_item::DirectDict);
  EXPECT_NE(data->GetItem(3).GetParam(), props);
  EXPECT_EQ(data->GetMCID(), 7);

  EXPECT_TRUE(mark.LookupMark("Span", found));
  // The mark exists but carries only an MCID, so the lookup succeeds and clears the pointer. True
  // therefore does not promise a dictionary.
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(mark.LookupMark("Lang", found));
  EXPECT_EQ(found, props);
  EXPECT_TRUE(mark.LookupMark("Copy", found));
  EXPECT_NE(found, nullptr);
  EXPECT_EQ(found->GetString("Lang"), "en");

  // Shared records are copied before a change; owned dictionaries cloned.
  pdf_content_mark other;
  other.AssignRef(mark);
  EXPECT_EQ(other.GetObject(), mark.GetObject());
  other.GetModify()->DeleteMark("Span");
  EXPECT_NE(other.GetObject(), mark.GetObject());
  EXPECT_EQ(other->GetMCID(), -1);
  EXPECT_EQ(mark->GetMCID(), 7);
  // Deleting "Span" moved "Copy" from index 3 to 2 in other, so both sides name the same mark.
  EXPECT_NE(other->GetItem(2).GetParam(), mark->GetItem(3).GetParam());

  data = mark.GetModify();
  data->DeleteMark("Absent");
  EXPECT_EQ(data->CountItems(), 4);
  data->DeleteLastMark();
  EXPECT_FALSE(mark.HasMark("Copy"));
  EXPECT_TRUE(mark.HasMark("Lang"));
  // Three marks remain, so the last two passes run on an empty list and must do nothing.
  for (int i = 0; i < 5; i++) data->DeleteLastMark();
  EXPECT_EQ(data->CountItems(), 0);
  EXPECT_EQ(data->GetMCID(), -1);
  // Marks added with FALSE never took these dictionaries over, so the test frees them.
  with_mcid->Destroy();
  props->Destroy();
}

}  // namespace
