# Unity builds: each target compiles its C++ sources in batches, one object
# per batch, so that the heavy headers (Qt's, the engine's, GoogleTest's) are
# parsed once per batch instead of once per file. A batch is a generated file
# in the build folder that includes its sources by their path relative to
# that file: its text, and so the compiler cache's key, is the same in every
# clone (CMake's own unity files name the sources by absolute path, which
# made a second clone miss the shared cache for every batch).
#
# A file stays out of the batches when it has compile options or
# definitions of its own, skips the precompiled header, is generated, lies
# outside the tree, includes its own moc output, or is listed here.
#
# The files listed here have a file-local name (in an anonymous namespace, or
# static) that another file of their target also defines, or call a helper
# whose name a neighbour overloads. The list holds every such file of a
# target, not only those that happen to share a batch today: it was found
# with each target built as a single batch (-DVX_UNITY_BATCH_SIZE=0), which
# puts every file beside every other. So a file added later moves the
# others between batches without making a clash. When a new file clashes
# ("redefinition of '{anonymous}::Name'", "call of overloaded ... is
# ambiguous"), give its helpers names of their own, or add it here; a build
# with -DVX_UNITY_BATCH_SIZE=0 shows whether any file is still missing.
# Paths are relative to the source root.
set(VX_UNITY_ALONE
  AutoCertMaker/AutoCertMaker.cpp
  CertMaker/ImageProcessDialog.cpp
  TemplateConfig/TemplateConfigURL.cpp
  TemplateConfig/datadef_widget.cpp
  TemplateConfig/designer_fields.cpp
  TemplateConfig/field_property_widget.cpp
  TemplateConfig/field_replace_dialog.cpp
  TemplateConfig/fields_widget.cpp
  bench/bench_convert.cpp
  bench/bench_image.cpp
  bench/bench_image_source.cpp
  bench/bench_interform.cpp
  bench/bench_jbig2.cpp
  bench/bench_map.cpp
  bench/bench_page.cpp
  bench/bench_pdf_font.cpp
  bench/bench_save.cpp
  bench/bench_shading.cpp
  bench/bench_stretch.cpp
  lumivo/shell/LUMIVOSettingDialog.cpp
  lumivo/shell/WebOfficeActiveX.cpp
  lumivo/zaz/store/zaz_store_records.cpp
  lumivo/zaz/zaz_fetch.cpp
  reader/VexoReader/VexoReaderActiveXProperties.cpp
  reader/VexoReader/VexoReaderActiveXStates.cpp
  reader/VexoReader/VexoReaderScripts.cpp
  reader/VexoReader/VexoReaderURL.cpp
  reader/VexoReader/VexoSignatureWidget.cpp
  reader/framework/annot/rf_markupannot.cpp
  reader/framework/base/rf_image_jpeg.cpp
  reader/framework/document/rf_annot.cpp
  reader/framework/form/rf_formexchange.cpp
  reader/framework/form/rf_interform_json.cpp
  reader/framework/form/rf_interform_tab.cpp
  reader/framework/form/rf_interform_values.cpp
  reader/framework/form/rf_sourcedata.cpp
  reader/framework/form/rf_widget_ap.cpp
  reader/framework/form/rf_widget_clinical.cpp
  reader/framework/form/rf_widget_picture.cpp
  reader/framework/network/rf_http_upload.cpp
  reader/framework/network/rf_network_blocking.cpp
  reader/framework/reader/rf_reader_switches.cpp
  reader/framework/rf_datadef/rf_datadef.cpp
  reader/framework/rf_datadef/rf_globalvarset.cpp
  reader/framework/security/rf_openssl.cpp
  reader/framework/security/rf_seal_token.cpp
  reader/framework/viewer/rf_pdfviewer.cpp
  reader/framework/viewer/rf_viewer_render.cpp
  reader/modules/FileSelect/FS_AnnotHandler.cpp
  reader/modules/FormDesigner/PFD_Module.cpp
  reader/modules/FreeText/FT_AnnotAppearance.cpp
  reader/modules/FreeText/FT_AnnotHandler.cpp
  reader/modules/FreeText/FT_COAnnotHandler.cpp
  reader/modules/FreeText/FT_Edit.cpp
  reader/modules/FreeText/FT_Module.cpp
  reader/modules/FreeText/FT_TBAnnotHandler.cpp
  reader/modules/FreeText/FT_TWAnnotHandler.cpp
  reader/modules/InkAnnot/IA_Annot.cpp
  reader/modules/InkAnnot/IA_AnnotHandler.cpp
  reader/modules/Javascript_v8_3_27/src/JS_Watchdog.cpp
  reader/modules/Javascript_v8_3_27/src/PublicMethods.cpp
  reader/modules/Javascript_v8_3_27/src/util.cpp
  reader/modules/PDFEdit/vxe_list.cpp
  reader/modules/PDFWindow/pdw_combobox.cpp
  reader/modules/PDFWindow/pdw_pushbutton_face.cpp
  reader/modules/PDFWindow/pdw_utils.cpp
  reader/modules/PathAnnot/PA_Annot.cpp
  reader/modules/PathAnnot/PA_Module.cpp
  reader/modules/Signature/SG_Commands.cpp
  reader/modules/Signature/SG_ReviewGeometry.cpp
  reader/modules/Signature/SG_SignaturePropertiesDlg.cpp
  src/codec/jbig2/vx_jbig2_region.cpp
  src/codec/vx_jpeg.cpp
  src/crypt/vx_digest.cpp
  src/foundation/vx_wstring.cpp
  src/graphics/dib/vx_dib_composite.cpp
  src/image/vx_png.cpp
  src/pdf/annot/pdf_annot_made_ap.cpp
  src/pdf/ap/pdf_vt_apgenerator_widget.cpp
  src/pdf/color/pdf_colorspace_cie.cpp
  src/pdf/color/pdf_pattern.cpp
  src/pdf/content/pdf_content_generator_objects.cpp
  src/pdf/document/pdf_nametree.cpp
  src/pdf/fdf/pdf_xfa.cpp
  src/pdf/font/pdf_type3font.cpp
  src/pdf/form/pdf_formfield_choice.cpp
  src/pdf/form/pdf_formfield_value.cpp
  src/pdf/form/pdf_interform.cpp
  src/pdf/form/pdf_interform_data.cpp
  src/pdf/form/pdf_interform_resources.cpp
  src/pdf/form/pdf_interform_structure.cpp
  src/pdf/form/pdf_sigattack.cpp
  src/pdf/form/pdf_sigfield.cpp
  src/pdf/objects/pdf_indirect_objects.cpp
  src/pdf/objects/pdf_stream_chunks.cpp
  src/pdf/objects/pdf_text.cpp
  src/pdf/ocg/pdf_ocg.cpp
  src/pdf/ocg/pdf_ocg_ext.cpp
  src/pdf/parser/pdf_parser.cpp
  src/pdf/parser/pdf_parser_objects.cpp
  src/pdf/render/pdf_quick_drawer.cpp
  src/pdf/text/pdf_textpage.cpp
  src/pdf/writer/pdf_creator.cpp
  src/pdf/writer/pdf_creator_write.cpp
  tests/CertMaker/tabrix_request_test.cpp
  tests/TemplateConfig/designer_rule_test.cpp
  tests/TemplateConfig/template_config_window_test.cpp
  tests/TemplateConfig/template_preview_test.cpp
  tests/TemplateConfig/vexo_pdf_designer_test.cpp
  tests/codec/jbig2/jbig2_huffman_test.cpp
  tests/codec/jbig2/jbig2_oracle_test.cpp
  tests/codec/jbig2/jbig2_symbol_test.cpp
  tests/codec/jbig2/jbig2_test_symbol.cpp
  tests/codec/jpx_test.cpp
  tests/codec/png_test.cpp
  tests/foundation/wstring_test.cpp
  tests/graphics/compositor/scanline_compositor_test.cpp
  tests/graphics/convert/dib_convert_test.cpp
  tests/graphics/dib/dib_composite_test.cpp
  tests/graphics/dib/dib_recolor_test.cpp
  tests/graphics/dib_test.cpp
  tests/graphics/image/dib_geometry_test.cpp
  tests/graphics/image/stretch_engine_test.cpp
  tests/gui/reader/VexoReader/vexo_reader_activex_tip_gui_test.cpp
  tests/gui/reader/modules/CommentAnnot/CA_tools_gui_test.cpp
  tests/gui/reader/modules/FreeText/FT_tools_gui_test.cpp
  tests/gui/reader/modules/InkAnnot/CRF_PSIWidget_gui_test.cpp
  tests/gui/reader/modules/InkAnnot/IA_page_view_gui_test.cpp
  tests/gui/reader/modules/LinkAnnot/LA_pressed_gui_test.cpp
  tests/gui/reader/modules/PDFWindow/pdw_controls_gui_test.cpp
  tests/gui/reader/modules/TextSelect/TS_tools_gui_test.cpp
  tests/lumivo/capture/video_capture_test.cpp
  tests/lumivo/shell/web_office_test.cpp
  tests/lumivo/shell/zaz_browser_close_test.cpp
  tests/lumivo/shell/zaz_browser_plugins_test.cpp
  tests/lumivo/shell/zaz_browser_window_test.cpp
  tests/lumivo/shell/zaz_web_page_test.cpp
  tests/lumivo/zaz/zaz_operations_test.cpp
  tests/lumivo/zaz/zaz_safety_test.cpp
  tests/lumivo/zaz/zaz_store_test.cpp
  tests/pdf/annot/annot_vxrender_test.cpp
  tests/pdf/ap/ap_oracle_test.cpp
  tests/pdf/ap/ap_widget_test.cpp
  tests/pdf/color/function_test.cpp
  tests/pdf/color/pattern_test.cpp
  tests/pdf/content/content_generator_test.cpp
  tests/pdf/content/content_objects_test.cpp
  tests/pdf/content/content_parser_test.cpp
  tests/pdf/content/generator_fonts_test.cpp
  tests/pdf/content/stream_parser_test.cpp
  tests/pdf/content/text_operators_test.cpp
  tests/pdf/document/document_fonts_test.cpp
  tests/pdf/document/links_test.cpp
  tests/pdf/document/metadata_test.cpp
  tests/pdf/document/nametree_test.cpp
  tests/pdf/fdf/fdf_test.cpp
  tests/pdf/fdf/xfa_test.cpp
  tests/pdf/filters/decoders_test.cpp
  tests/pdf/filters/filters_test.cpp
  tests/pdf/font/font_test.cpp
  tests/pdf/font/fontencoding_test.cpp
  tests/pdf/font/glyphmap_test.cpp
  tests/pdf/font/tounicode_test.cpp
  tests/pdf/form/default_appearance_test.cpp
  tests/pdf/form/field_names_test.cpp
  tests/pdf/form/form_qpdf_test.cpp
  tests/pdf/form/form_resources_test.cpp
  tests/pdf/form/form_structure_test.cpp
  tests/pdf/form/formcontrol_mk_test.cpp
  tests/pdf/form/formext_test.cpp
  tests/pdf/form/formfield_test.cpp
  tests/pdf/form/interform_data_refresh_test.cpp
  tests/pdf/form/interform_data_test.cpp
  tests/pdf/form/interform_test.cpp
  tests/pdf/form/sigfield_test.cpp
  tests/pdf/image/image_source_test.cpp
  tests/pdf/image/image_test.cpp
  tests/pdf/objects/datetime_test.cpp
  tests/pdf/objects/pdf_stream_test.cpp
  tests/pdf/objects/pdf_text_test.cpp
  tests/pdf/ocg/ocg_test.cpp
  tests/pdf/page/graphicstate_test.cpp
  tests/pdf/page/page_loaders_test.cpp
  tests/pdf/page/page_test.cpp
  tests/pdf/page/pageobj_test.cpp
  tests/pdf/page/pageobjects_test.cpp
  tests/pdf/parser/objstream_test.cpp
  tests/pdf/parser/pdf_simple_parser_test.cpp
  tests/pdf/render/charpos_test.cpp
  tests/pdf/render/hostile_render_test.cpp
  tests/pdf/render/mesh_test.cpp
  tests/pdf/render/quick_drawer_test.cpp
  tests/pdf/render/quick_stretcher_test.cpp
  tests/pdf/render/reader_agreement_test.cpp
  tests/pdf/render/render_budget_test.cpp
  tests/pdf/render/render_context_test.cpp
  tests/pdf/render/render_corpus_test.cpp
  tests/pdf/render/render_fixture_test.cpp
  tests/pdf/render/render_image_fixture_test.cpp
  tests/pdf/render/shading_oracle_test.cpp
  tests/pdf/render/shading_page_test.cpp
  tests/pdf/render/shading_test.cpp
  tests/pdf/render/text_render_test.cpp
  tests/pdf/render/tiling_page_test.cpp
  tests/pdf/render/transfer_function_test.cpp
  tests/pdf/render/transparency_device_test.cpp
  tests/pdf/render/type3_text_test.cpp
  tests/pdf/security/crypt_test.cpp
  tests/pdf/security/security_test.cpp
  tests/pdf/text/textpage_symbol_test.cpp
  tests/pdf/text/textpage_test.cpp
  tests/pdf/vartext/vt_edit_test.cpp
  tests/pdf/vartext/vt_model_test.cpp
  tests/pdf/vartext/vt_typeset_test.cpp
  tests/pdf/writer/creator_test.cpp
  tests/pdf/writer/writer_encrypt_test.cpp
  tests/pdf/writer/writer_security_test.cpp
  tests/psi/ink_outline_test.cpp
  tests/psi/ink_replay_test.cpp
  tests/psi/ink_test.cpp
  tests/psi/nib_test.cpp
  tests/psi/nib_tiff_test.cpp
  tests/reader/VexoReader/vexo_pdf_view_test.cpp
  tests/reader/VexoReader/vexo_reader_activex_form_test.cpp
  tests/reader/VexoReader/vexo_reader_activex_properties_test.cpp
  tests/reader/VexoReader/vexo_reader_activex_seals_test.cpp
  tests/reader/VexoReader/vexo_reader_activex_states_test.cpp
  tests/reader/VexoReader/vexo_reader_activex_test.cpp
  tests/reader/VexoReader/vexo_reader_activex_view_test.cpp
  tests/reader/VexoReader/vexo_reader_camera_test.cpp
  tests/reader/VexoReader/vexo_reader_clear_test.cpp
  tests/reader/VexoReader/vexo_reader_exports_test.cpp
  tests/reader/VexoReader/vexo_reader_handwriting_test.cpp
  tests/reader/VexoReader/vexo_reader_page_actions_test.cpp
  tests/reader/VexoReader/vexo_reader_screen_test.cpp
  tests/reader/VexoReader/vexo_reader_startup_test.cpp
  tests/reader/VexoReader/vexo_recent_files_test.cpp
  tests/reader/VexoReader/vexo_signature_config_dialog_test.cpp
  tests/reader/VexoReader/vexo_signature_panel_test.cpp
  tests/reader/VexoReader/vexo_text_pdf_test.cpp
  tests/reader/framework/annot/rf_appearance_test.cpp
  tests/reader/framework/base/rf_image_test.cpp
  tests/reader/framework/document/doc_autosave_test.cpp
  tests/reader/framework/document/doc_marks_test.cpp
  tests/reader/framework/document/docmove_test.cpp
  tests/reader/framework/document/docsave_test.cpp
  tests/reader/framework/document/document_host_test.cpp
  tests/reader/framework/document/docversions_test.cpp
  tests/reader/framework/document/modrecords_mutation_test.cpp
  tests/reader/framework/form/rf_export_test.cpp
  tests/reader/framework/form/rf_fieldvalue_test.cpp
  tests/reader/framework/form/rf_formconfig_mutation_test.cpp
  tests/reader/framework/form/rf_formconfig_test.cpp
  tests/reader/framework/form/rf_formexchange_test.cpp
  tests/reader/framework/form/rf_interform_events_test.cpp
  tests/reader/framework/form/rf_interform_params_test.cpp
  tests/reader/framework/form/rf_interform_tab_test.cpp
  tests/reader/framework/form/rf_interform_values_test.cpp
  tests/reader/framework/form/rf_widget_ap_test.cpp
  tests/reader/framework/form/rf_widget_calc_test.cpp
  tests/reader/framework/form/rf_widget_clinical_test.cpp
  tests/reader/framework/form/rf_widget_handler_test.cpp
  tests/reader/framework/form/rf_widget_hwimage_test.cpp
  tests/reader/framework/form/rf_widget_picture_test.cpp
  tests/reader/framework/form/rf_widget_test.cpp
  tests/reader/framework/network/network_host_test.cpp
  tests/reader/framework/network/rf_network_clinical_test.cpp
  tests/reader/framework/network/rf_network_transfer_test.cpp
  tests/reader/framework/reader/rf_reader_registry_test.cpp
  tests/reader/framework/rf_datadef/rf_datadef_test.cpp
  tests/reader/framework/rf_datadef/rf_globalvarset_test.cpp
  tests/reader/framework/security/rf_cert_pcks11_test.cpp
  tests/reader/framework/security/rf_openssl_test.cpp
  tests/reader/framework/security/rf_pkcs11_mgr_test.cpp
  tests/reader/framework/security/rf_seal_mutation_test.cpp
  tests/reader/framework/security/rf_seal_test.cpp
  tests/reader/framework/security/rf_seal_token_test.cpp
  tests/reader/framework/security/rf_signature_value_mutation_test.cpp
  tests/reader/framework/security/rf_signature_value_test.cpp
  tests/reader/framework/security/rf_signed_data_test.cpp
  tests/reader/framework/storage/rf_autosave_test.cpp
  tests/reader/framework/storage/rf_autosave_upload_thread_test.cpp
  tests/reader/framework/viewer/tool_messages_test.cpp
  tests/reader/framework/viewer/vxview_first_screen_test.cpp
  tests/reader/framework/viewer/vxview_form_test.cpp
  tests/reader/framework/viewer/vxview_window_test.cpp
  tests/reader/modules/CommentAnnot/CA_compare_test.cpp
  tests/reader/modules/FileAttachment/FA_compare_test.cpp
  tests/reader/modules/FileSelect/fs_handler_test.cpp
  tests/reader/modules/FormFiller/pff_fillers_test.cpp
  tests/reader/modules/FormFiller/pff_formfiller_test.cpp
  tests/reader/modules/FreeText/FT_Callout_test.cpp
  tests/reader/modules/FreeText/FT_Create_test.cpp
  tests/reader/modules/FreeText/FT_Edit_test.cpp
  tests/reader/modules/FreeText/FT_Handler_test.cpp
  tests/reader/modules/FreeText/FT_OutsideTools_test.cpp
  tests/reader/modules/FreeText/FT_Safety_test.cpp
  tests/reader/modules/FreeText/FT_Tools_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_dates_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_document_field_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_document_form_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_document_pages_icons_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_document_vxjs_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_event_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_fatal_rescue_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_field_methods_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_field_widgets_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_form_chain_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_global_event_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_helpers_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_limits_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_runtime_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_timer_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_util_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_value_limit_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_value_memory_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/js_wrapper_test.cpp
  tests/reader/modules/Javascript_v8_3_27/src/rf_v8_test.cpp
  tests/reader/modules/LinkAnnot/LA_AnnotHandler_test.cpp
  tests/reader/modules/PDFEdit/vxe_edit_test.cpp
  tests/reader/modules/PDFEdit/vxe_fontmap_test.cpp
  tests/reader/modules/PDFWindow/pdw_builders_render_test.cpp
  tests/reader/modules/PDFWindow/pdw_controls_render_test.cpp
  tests/reader/modules/PDFWindow/pdw_icons_test.cpp
  tests/reader/modules/PDFWindow/pdw_image_edit_pdf_test.cpp
  tests/reader/modules/PDFWindow/pdw_image_edit_test.cpp
  tests/reader/modules/PDFWindow/pdw_label_test.cpp
  tests/reader/modules/PDFWindow/pdw_note_test.cpp
  tests/reader/modules/PDFWindow/pdw_signature_appearance_test.cpp
  tests/reader/modules/PDFWindow/pdw_sigprev_pdf_test.cpp
  tests/reader/modules/PDFWindow/pdw_utils_test.cpp
  tests/reader/modules/PDFWindow/pdw_wnd_test.cpp
  tests/reader/modules/PathAnnot/PA_Handler_test.cpp
  tests/reader/modules/PathAnnot/PA_compare_test.cpp
  tests/reader/modules/Signature/sg_filestate_test.cpp
  tests/reader/modules/Signature/sg_reviewsign_test.cpp
  tests/reader/modules/Signature/sg_reviewtool_test.cpp
  tests/reader/modules/Signature/sg_sign_test.cpp
  tests/reader/modules/Signature/sg_verify_test.cpp
  tests/reader/modules/Signature/sg_vxview_screen_test.cpp
  tests/xml/xml_parser_test.cpp
  tests/xml/xml_tree_test.cpp)

# Batches the sources of every target of the build; called once, deferred to
# the end of the top CMakeLists.txt, when every target has its sources.
function(vx_unity_apply)
  if(NOT VX_UNITY_BUILD)
    return()
  endif()
  set(alone)
  foreach(file ${VX_UNITY_ALONE})
    list(APPEND alone ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  set(dirs ${CMAKE_SOURCE_DIR})
  set(todo ${CMAKE_SOURCE_DIR})
  while(todo)
    list(POP_FRONT todo dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    list(APPEND todo ${subdirs})
  endwhile()
  foreach(dir ${dirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
        vx_unity_target(${target} ${dir} "${alone}")
      endif()
    endforeach()
  endforeach()
endfunction()

function(vx_unity_target target dir alone)
  get_target_property(sources ${target} SOURCES)
  get_target_property(automoc ${target} AUTOMOC)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batched)
  foreach(source ${sources})
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${dir}/${source})
    endif()
    string(FIND "${source}" "${CMAKE_SOURCE_DIR}/" at)
    if(NOT at EQUAL 0 OR source IN_LIST alone)
      continue()
    endif()
    # A file that several targets build (a shared test helper) is already
    # marked by the first of them.
    get_source_file_property(marked ${source} DIRECTORY ${dir} VX_UNITY_BATCHED)
    if(marked)
      list(APPEND batched ${source})
      continue()
    endif()
    set(own)
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES
                     SKIP_PRECOMPILE_HEADERS GENERATED HEADER_FILE_ONLY)
      get_source_file_property(value ${source} DIRECTORY ${dir} ${property})
      if(value)
        set(own ${property})
      endif()
    endforeach()
    if(own)
      continue()
    endif()
    if(automoc)
      file(STRINGS ${source} moc REGEX "^#include \".*\\.moc\"")
      if(moc)
        continue()
      endif()
    endif()
    list(APPEND batched ${source})
  endforeach()
  list(LENGTH batched count)
  if(count EQUAL 0)
    return()
  endif()
  set(size ${VX_UNITY_BATCH_SIZE})
  if(size LESS_EQUAL 0)
    set(size ${count})
  endif()
  set(unity_dir ${binary_dir}/unity)
  set(index 0)
  set(in_batch 0)
  set(text "")
  set(batches)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    list(GET batched ${i} source)
    file(RELATIVE_PATH relative ${unity_dir} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size OR i EQUAL last)
      set(batch ${unity_dir}/${target}_${index}.cpp)
      # Written only when its text changes, so that a new configure does not
      # rebuild the batch.
      set(old "")
      if(EXISTS ${batch})
        file(READ ${batch} old)
      endif()
      set(text "// One batch of ${target}'s sources (cmake/unity.cmake).\n${text}")
      if(NOT old STREQUAL text)
        file(WRITE ${batch} "${text}")
      endif()
      list(APPEND batches ${batch})
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(text "")
    endif()
  endforeach()
  set_source_files_properties(${batched} DIRECTORY ${dir} PROPERTIES HEADER_FILE_ONLY ON
                              VX_UNITY_BATCHED ON)
  target_sources(${target} PRIVATE ${batches})
endfunction()
