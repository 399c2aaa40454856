# The Node binding as an application installs it: the package's files copied to DESTINATION,
# then `npm ci` there, which takes koffi (and its prebuilt binary for this platform) from the
# npm registry as the committed package-lock.json pins it. Without the registry the Node tests
# skip, saying so.
file(REMOVE_RECURSE ${DESTINATION})
file(MAKE_DIRECTORY ${DESTINATION})
foreach(name index.js index.d.ts package.json package-lock.json)
  file(COPY ${SOURCE}/${name} DESTINATION ${DESTINATION})
endforeach()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${DESTINATION} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "npm ci failed (${result}): the Node binding's tests will skip")
endif()
