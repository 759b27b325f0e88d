# Interim: no font sources yet.
set(MORVEX_FONT_SOURCES "")
