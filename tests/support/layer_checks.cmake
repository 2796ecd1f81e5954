# Fails when a source includes a layer above its own, in the order the README gives ("Where the code lives").
# Also fails when a source outside the navigation folder asks whether the right-hand panel is on screen: only the
# one opener (page_navigation.h) decides where a page opens. And when a page or shared widget moves a router
# itself (appRouter(), lookup<AppRouter>, or a router's push, go, pop or back step): they open, close and go
# back through the navigation's functions.
#   cmake -DAPP_DIR=<app folder> -P layer_checks.cmake
if(NOT APP_DIR)
    message(FATAL_ERROR "APP_DIR is not set")
endif()

# The layers from the ground up, one entry each; folders joined by "|" stand on one layer and may include
# each other. The ground is core with the platform layers and the translations. The shared widgets open pages
# through the navigation and the navigation shows a few shared widgets (its progress page, the translated
# placeholder), so the two stand together: above the state holders, below the pages.
set(layers
    "core|platform|l10n|generated"
    "domain"
    "data"
    "services"
    "map"
    "presentation/bloc"
    "presentation/widgets|presentation/navigation"
    "presentation/pages"
    "presentation/shell"
    "presentation/app")

set(found "")
list(LENGTH layers layerCount)
math(EXPR lastLayer "${layerCount} - 1")
set(known "")
foreach(index RANGE ${lastLayer})
    list(GET layers ${index} layer)
    string(REPLACE "|" ";" folders "${layer}")
    list(APPEND known ${folders})
    set(above "")
    if(index LESS lastLayer)
        math(EXPR next "${index} + 1")
        foreach(upper RANGE ${next} ${lastLayer})
            list(GET layers ${upper} upperLayer)
            string(APPEND above "|${upperLayer}")
        endforeach()
        string(SUBSTRING "${above}" 1 -1 above)
    endif()
    foreach(folder IN LISTS folders)
        file(GLOB_RECURSE sources LIST_DIRECTORIES false "${APP_DIR}/${folder}/*.cpp" "${APP_DIR}/${folder}/*.h")
        if(NOT above)
            continue()
        endif()
        foreach(source IN LISTS sources)
            file(STRINGS "${source}" lines REGEX "^#include \"(${above})/")
            foreach(line IN LISTS lines)
                file(RELATIVE_PATH shown "${APP_DIR}" "${source}")
                string(APPEND found "  ${shown} (${folder}): ${line}\n")
            endforeach()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "includes from a layer above:\n${found}")
endif()

# Every source stands on a layer, so a new folder cannot slip past the order.
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${APP_DIR}/*.cpp" "${APP_DIR}/*.h")
foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${APP_DIR}" "${source}")
    set(placed FALSE)
    foreach(folder IN LISTS known)
        if(shown MATCHES "^${folder}/")
            set(placed TRUE)
            break()
        endif()
    endforeach()
    if(NOT placed)
        string(APPEND found "  ${shown}\n")
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "sources in a folder that is on no layer (add it to the layers above and the README):\n${found}")
endif()

foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${APP_DIR}" "${source}")
    if(shown MATCHES "^presentation/navigation/")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX "panelOnScreen")
    if(lines)
        string(APPEND found "  ${shown}\n")
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "panelOnScreen outside presentation/navigation (open pages with openPage):\n${found}")
endif()

foreach(source IN LISTS sources)
    file(RELATIVE_PATH shown "${APP_DIR}" "${source}")
    if(NOT shown MATCHES "^presentation/(pages|widgets)/")
        continue()
    endif()
    file(STRINGS "${source}" lines
        REGEX "appRouter\\(\\)|lookup<AppRouter>|[Rr]outer(For\\([^)]*\\))?(\\.|->)(push|pushNamed|go|goNamed|pop|goBack)\\(")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        string(APPEND found "  ${shown}: ${line}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "a router moved directly in pages or widgets (use openPage, openRoute, closePage and the rest "
        "of page_navigation.h):\n${found}")
endif()
