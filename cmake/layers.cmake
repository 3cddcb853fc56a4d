# The layers of src/, lowest first, and the folders each may include besides its own. This is the
# only place the order is written: src/CMakeLists.txt gives every target just the include paths of
# what it links, and cmake/check_layers.cmake (a test) fails on an #include that leaves this list.
#
#   imaging -> base -> geometry, watermark -> engine -> imagelist, profilestore -> shell, cli -> app
#
# Geometry and watermark, imagelist and profilestore, shell and cli share a layer without using
# each other; the profile store keeps records, not runs, so it stays clear of the engine.
set(LUMORA_LAYERS imaging base geometry watermark engine imagelist profilestore shell cli app)

set(LUMORA_USES_imaging "")
set(LUMORA_USES_base imaging)
set(LUMORA_USES_geometry base imaging)
set(LUMORA_USES_watermark base imaging)
set(LUMORA_USES_engine geometry watermark base imaging)
set(LUMORA_USES_imagelist engine geometry watermark base imaging)
set(LUMORA_USES_profilestore base)
set(LUMORA_USES_shell imagelist profilestore engine geometry watermark base imaging)
set(LUMORA_USES_cli profilestore engine geometry watermark base imaging)
set(LUMORA_USES_app shell imagelist profilestore engine geometry watermark base imaging)
