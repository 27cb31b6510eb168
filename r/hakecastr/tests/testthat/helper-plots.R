# The geoms of a figure's layers, and the data of its first layer of a geom.
geoms <- function(p) vapply(p$layers, function(l) class(l$geom)[1], "")
layer_of <- function(p, geom) p$layers[[which(geoms(p) == geom)[1]]]$data
