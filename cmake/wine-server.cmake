# The tests that run programs under Wine share one Wine server for their prefix
# (tests/wine/wine_server.sh says why): a ctest fixture, `wine_server`, whose
# set-up starts it and whose clean-up ends it. A test joins with the property
# FIXTURES_REQUIRED wine_server.
function(skedwiz_add_wine_server_fixture wineserver wine prefix)
  set(script ${PROJECT_SOURCE_DIR}/tests/wine/wine_server.sh)
  add_test(NAME WineServer.Start COMMAND sh ${script} start ${wineserver} ${wine} ${prefix})
  add_test(NAME WineServer.Stop COMMAND sh ${script} stop ${wineserver} ${wine} ${prefix})
  set_tests_properties(WineServer.Start PROPERTIES FIXTURES_SETUP wine_server TIMEOUT 120)
  set_tests_properties(WineServer.Stop PROPERTIES FIXTURES_CLEANUP wine_server TIMEOUT 120)
endfunction()
