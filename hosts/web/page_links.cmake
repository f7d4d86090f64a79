# What the page links, read by the page's build and by the native one, whose layering
# tests check it (tests/layering): the core every host shares and the GIF encoder, and
# nothing of host_native, whose files need a file system the page does not have.
add_library(page_links INTERFACE)
target_link_libraries(page_links INTERFACE host_core gif_encoder)
