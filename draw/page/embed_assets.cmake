# Writes the header that carries the replay page's markup, bundled script and style as strings.
# Usage: cmake -DMARKUP=... -DSCRIPT=... -DSTYLE=... -DTEMPLATE=... -DOUTPUT=... -P embed_assets.cmake
file(READ ${MARKUP} STEPS_MARKUP)
file(READ ${SCRIPT} STEPS_SCRIPT)
file(READ ${STYLE} STEPS_STYLE)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
